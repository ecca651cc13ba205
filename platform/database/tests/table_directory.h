// A directory of dBASE, FoxPro or Paradox tables for one test.

#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/database/table_def.h"
#include "platform/database/tests/records.h"
#include "tests/support/places.h"

namespace qv::test {

class TableDirectory {
 public:
  explicit TableDirectory(std::string connect);

  db::Database* operator->() { return database.get(); }
  std::string operator/(std::string_view file) const { return folder / file; }

  void Reopen();
  void Create(const db::TableDef& def, const std::vector<Record>& records = {});
  std::vector<Record> Records(const std::string& table);

  // Writable copies of the files in that folder of the samples.
  void CopySamples(const std::string& kind);
  void Patch(const std::string& file, size_t offset, const std::string& bytes);
  // The content of every file, by name.
  std::map<std::string, std::string> Files() const;

  TempDir folder;
  db::OpenRequest request;
  db::Engine engine;
  std::shared_ptr<db::Database> database;
};

// The table as dbfread reads it, and as we do, in the same form: a line for each record.
std::string ReadByDbfread(const std::string& file);
std::string ReadLikeDbfread(db::Table& table);

}  // namespace qv::test
