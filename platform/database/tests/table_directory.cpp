/*
 * Gives a test its own temporary folder with a database opened on it, and both the engine's view
 * of the tables and the raw bytes of their files. Tests create tables through the engine, alter or
 * snapshot the files directly, then read again. The last two functions render a table as text,
 * once by Python's dbfread and once by the engine, so that the two can be compared as strings.
 */
#include "platform/database/tests/table_directory.h"

#include <fmt/format.h>

#include <filesystem>
#include <utility>

#include "platform/system/date_time.h"
#include "platform/system/file.h"
#include "tests/support/command.h"

namespace qv::test {

// The folder is declared before the request, so its path exists by now.
TableDirectory::TableDirectory(std::string connect) : request{folder.path(), std::move(connect)} {
  Reopen();
}

void TableDirectory::Reopen() {
  // Lets go of the old database first; assignment alone would open the new one while the old is
  // still held.
  database.reset();
  database = engine.OpenDatabase(request);
}

void TableDirectory::Create(const db::TableDef& def, const std::vector<Record>& records) {
  database->ReplaceTable(def, [&](db::Table& fresh) {
    for (const Record& record : records) Add(fresh, record);
  });
}

std::vector<Record> TableDirectory::Records(const std::string& table) {
  return AllRecords(*database->OpenTable(table));
}

void TableDirectory::CopySamples(const std::string& kind) {
  for (const auto& file : std::filesystem::directory_iterator(SamplesDir() / kind)) {
    folder.Write(file.path().filename().string(), ReadFile(file.path().string()));
  }
}

void TableDirectory::Patch(const std::string& file, size_t offset, const std::string& bytes) {
  // Overwrites as many bytes as are given, so what follows keeps its place.
  folder.Write(file, folder.Read(file).replace(offset, bytes.size(), bytes));
}

std::map<std::string, std::string> TableDirectory::Files() const {
  std::map<std::string, std::string> files;
  for (const std::string& name : ListFiles(folder.path())) files[name] = folder.Read(name);
  return files;
}

std::string ReadByDbfread(const std::string& file) {
  // bool is tested before int because Python counts it as one, and True would print as 1, not -1.
  constexpr char kScript[] = R"(
import dbfread, sys
def show(value):
    if value is None: return ''
    if isinstance(value, bool): return '-1' if value else '0'
    if isinstance(value, (int, float)): return '%.17g' % value
    return value.decode() if isinstance(value, bytes) else str(value)
table = dbfread.DBF(sys.argv[1], char_decode_errors='replace')
if table.header.language_driver == 0: table.encoding = 'cp1252'
for record in table:
    sys.stdout.buffer.write((''.join(show(v) + '|' for v in record.values()) + '\n').encode())
)";
  return OutputOf({kPython, "-c", kScript, file});
}

std::string ReadLikeDbfread(db::Table& table) {
  std::string text;
  for (const Record& record : AllRecords(table)) {
    for (const Value& value : record) {
      // The forms must match those in the script above: 17 significant digits, enough to tell any
      // two doubles apart, and a "|" after every value, the last included.
      text += value.IsNumber() ? fmt::format("{:.17g}", value.ToNumber())
              : value.IsDate() ? IsoText(value.date())
                               : value.text();
      text += '|';
    }
    text += '\n';
  }
  return text;
}

}  // namespace qv::test
