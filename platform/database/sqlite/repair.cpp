#include "platform/database/sqlite/repair.h"

#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/file.h"

namespace qv::db {

void RepairSqliteFile(const Path& file) {
  const std::string name = LocateDatabase(file);
  CompactSqliteFile(name, name + "-repair");
  RenameFile(name + "-repair", name);
}

}  // namespace qv::db
