// The tables of an Access file, as libmdb finds them. On a garbled file any call may crash.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/database/table.h"
#include "platform/database/table_def.h"

namespace qv::db {

// Throws kCorrupted for the damage that it notices.
class AccessFile {
 public:
  explicit AccessFile(const std::string& file);
  ~AccessFile();

  std::vector<std::string> TableNames() const;
  TableDef Describe(const std::string& table) const;
  // `copy` has the fields that Describe gives.
  void CopyRecords(const std::string& table, Table& copy) const;

 private:
  class Library;

  std::unique_ptr<Library> library_;
};

}  // namespace qv::db
