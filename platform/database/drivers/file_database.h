// The base of the drivers that read their own files and have no SQL of their own.

#pragma once

#include <memory>

#include "platform/database/database.h"

namespace qv::db {

// Runs statements by showing the driver's tables to the one SQL engine as virtual tables. It needs
// of them only walks, bookmarks and the writing calls.
class FileDatabase : public Database {
 public:
  ~FileDatabase() override;

  std::unique_ptr<Table> OpenRecordset(const Sql& select) final;
  int64_t Execute(const Sql& action) final;

 protected:
  FileDatabase();
};

}  // namespace qv::db
