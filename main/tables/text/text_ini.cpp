/*
 * Reads and writes the section of TEXT.INI that describes one text file, kept in the directory of
 * that file. A TextIni pairs the profile with the section name; the setters change the profile's
 * entries, and Save has to follow them. Columns are entries numbered from Col1 without a gap, and
 * reading stops at the first one that is absent. They are written in mixed case but read back in
 * capitals, which is why the parsing looks for keywords in capitals. TextINICheck adds a
 * description where there is none and leaves an existing one as it is.
 */
#include "main/tables/text/text_ini.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "main/common/file_names.h"
#include "main/common/tokens.h"
#include "main/tables/text/text_width.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

std::string ColumnKey(int column) { return fmt::format("Col{}", column); }

// Empty when the text lacks the keyword.
std::string_view After(std::string_view text, std::string_view keyword) {
  const size_t at = text.find(keyword);
  return at == text.npos ? std::string_view() : text.substr(at + keyword.size());
}

// Both views point into the line given to SplitColumn, so that line must outlive them.
struct ColumnParts {
  std::string_view name;
  std::string_view type;  // with the blank before it
};

// The name is set apart first, so that no word in it is taken for a keyword.
ColumnParts SplitColumn(std::string_view line) {
  const bool quoted = line.starts_with('"');
  line.remove_prefix(quoted);
  const size_t end = line.find(quoted ? '"' : ' ');
  // "SUM" NUMERIC WIDTH 9.2 is split into SUM and the rest from the blank after the closing quote.
  // Keeping that blank matters, because the keywords are searched with one in front. Without an
  // end the whole line is the name and the type is empty.
  return {TrimRight(line.substr(0, end)), end == line.npos ? "" : line.substr(end + quoted)};
}

// A type that is not recognised counts as text.
db::FieldType ParseType(std::string_view type) {
  for (const std::string_view number : {" FLOAT WIDTH ", " NUMERIC WIDTH ", " INTEGER WIDTH "}) {
    if (Contains(type, number)) return db::FieldType::kDouble;
  }
  return Contains(type, " DATE(") ? db::FieldType::kDate : db::FieldType::kText;
}

// A column that takes no room would be read as empty, and written so, in every record.
FieldHeaderEntry ParseColumn(std::string_view line, int column, std::string_view file) {
  const auto [name, type] = SplitColumn(line);
  const bool has_width = Contains(type, " WIDTH ");
  std::string_view width = After(type, " WIDTH ");
  // Cuts off the start position, so that 9.2 START 12 leaves 9.2, which gives the size 9 and,
  // after the point, 2 decimals.
  width = width.substr(0, width.find(" START "));
  const int size = IntVal(width);
  // A width is judged only if one is stated; a column without the keyword passes.
  if (has_width && size <= 0) {
    throw Error(
        kInvalidFileFormat,
        fmt::format("TEXT.INI gives column {} of {} ({}) the width {}.  A column must be at "
                    "least 1 character wide.",
                    column, file, name, Trim(width)));
  }
  return {.Name = std::string(name),
          .Alias = std::string(name),
          .Type = ParseType(type),
          .Size = size,
          .Decimals = IntVal(After(width, ".")),
          .StartPos = IntVal(After(type, " START "))};
}

// Gives nothing for a type that the description has no words for. Decimals are added only when
// there are some, as in Numeric Width 9.2, and a date carries its format in parentheses, where
// DateFormat looks for it.
std::optional<std::string> WidthText(const TableRow& table, const FieldHeaderEntry& field) {
  const std::string format = TableDescription(table).DateFormat;
  const int width = TextWidth(field, format);
  if (db::IsNumeric(field.Type)) {
    const std::string decimals = field.Decimals > 0 ? fmt::format(".{}", field.Decimals) : "";
    return fmt::format("Numeric Width {}{}", width, decimals);
  }
  if (field.Type == db::FieldType::kCounter) return fmt::format("Numeric Width {}", width);
  if (field.Type == db::FieldType::kDate) return fmt::format("Date({}) width {}", format, width);
  if (field.Type != db::FieldType::kText && !db::IsLarge(field.Type)) return std::nullopt;
  return fmt::format("Char Width {}", width);
}

// Every kind of field is given its start, so that a reader of the description places a number or
// a date that follows a gap where the file has it.
std::optional<std::string> TypeText(const TableRow& table, const FieldHeaderEntry& field) {
  const std::optional<std::string> width = WidthText(table, field);
  // A start of 0 or less means that none was given, so the entry does not mention it.
  if (!width || field.StartPos <= 0) return width;
  return fmt::format("{} Start {}", *width, field.StartPos);
}

void WriteSection(Library& library, const TableRow& table) {
  TextIni ini(table.location());
  // Runs before any change, so a description that is already there keeps its layout as well as its
  // columns, and nothing is saved into a directory that does not exist.
  if (ini.HasColumns() || !DirExists(table.database_name)) return;
  ini.SetLayout(table);
  int column = 0;
  for (const FieldHeaderEntry& field : HeaderOf(library.FieldsOf(table), table.side())) {
    // The number is raised before it is used, so the first field becomes Col1, the entry that
    // HasColumns looks for.
    ini.UpdateTextINILine(library.services().user, table, ++column, field);
  }
  try {
    ini.Save();
  } catch (const Error& error) {
    // A source is read by its field rows. A destination there fails on its own, more plainly.
    if (error.number() != kPermissionDenied) throw;
  }
}

}  // namespace

TextIni::TextIni(const TableLocation& file)
    : profile_(Path(file.database) / "TEXT.INI"), section_(file.name) {}

std::string TextIni::Format() const { return profile_.Get(section_, "Format"); }

std::string TextIni::SurroundChar() const { return profile_.Get(section_, "SurroundChar"); }

std::string TextIni::ImpliedDecimals() const { return profile_.Get(section_, "ImpliedDecimals"); }

// A missing entry counts as False.
bool TextIni::ColNameHeader() const {
  return EqualsNoCase(profile_.Get(section_, "ColNameHeader"), "True");
}

bool TextIni::HasColumns() const { return !profile_.Get(section_, ColumnKey(1)).empty(); }

FieldHeader TextIni::Columns() const {
  FieldHeader columns;
  for (const std::string& line : ColumnLines()) {
    // The number passed along is the one in the entry's key, counted from 1, so that an error
    // names the right column.
    columns.push_back(ParseColumn(line, static_cast<int>(columns.size()) + 1, section_));
  }
  return columns;
}

// Takes the format of the first date column, in capitals: DATE(MM/DD/YYYY) gives MM/DD/YYYY.
// Without a date column the result is empty.
std::string TextIni::DateFormat() const {
  for (const std::string& line : ColumnLines()) {
    const std::string_view format = After(SplitColumn(line).type, " DATE(");
    if (!format.empty()) return std::string(format.substr(0, format.find(')')));
  }
  return "";
}

void TextIni::SetLayout(const TableRow& table) {
  profile_.Set(section_, "ColNameHeader", table.first_row_fields ? "True" : "False");
  // The key carries the delimiter of a custom format within it, as in DELIMITED(;), so no separate
  // entry is needed for it.
  profile_.Set(section_, "Format",
               TextFormatKey(table.ascii_format, TableDescription(table).FieldDelimiter));
  profile_.Set(section_, "SurroundChar", table.surround_char);
}

void TextIni::SetImpliedDecimals(int decimals) {
  profile_.Set(section_, "ImpliedDecimals", std::to_string(decimals));
}

void TextIni::UpdateTextINILine(User& user, const TableRow& table, int column,
                                const FieldHeaderEntry& field) {
  const std::optional<std::string> type = TypeText(table, field);
  if (!type) {
    user.ShowMessage(fmt::format("Procedure: UpdateTextINILine - Data type not found! {}",
                                 static_cast<int>(field.Type)));
  }
  // After the message about an unknown type the column is still written, with its name alone.
  // Leaving it out would make a gap in the numbers and hide the columns behind it.
  const std::string line = fmt::format("\"{}\" {}", Unbracketed(field.Name), type.value_or(""));
  profile_.Set(section_, ColumnKey(column), TrimRight(line));
}

void TextIni::RemoveSection() { profile_.RemoveSection(section_); }

void TextIni::Save() { profile_.Save(); }

std::vector<std::string> TextIni::ColumnLines() const {
  std::vector<std::string> lines;
  for (int column = 1;; ++column) {
    const std::string line = profile_.Get(section_, ColumnKey(column));
    // An empty entry ends the list: with Col1, Col2 and Col4 present, two lines are returned.
    if (line.empty()) return lines;
    lines.push_back(Upper(line));
  }
}

void TextINICheck(Library& library, const TableRow& table) {
  // A description that could not be written may be ignored, but an Abort ends what needed it.
  library.services().Step("TextINICheck", [&] { WriteSection(library, table); });
}

}  // namespace qv
