/*
 * Hands both kinds of statement to the SQLite translator and runs the result over this object's
 * own tables, the verb telling a select from an action.
 */
#include "platform/database/drivers/file_database.h"

#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/virtual_tables.h"

namespace qv::db {

FileDatabase::FileDatabase() = default;
FileDatabase::~FileDatabase() = default;

std::unique_ptr<Table> FileDatabase::OpenRecordset(const Sql& select) {
  return SelectOverTables(*this, TranslateForSqlite(select, Verb::kSelect));
}

int64_t FileDatabase::Execute(const Sql& action) {
  return ExecuteOverTables(*this, TranslateForSqlite(action, Verb::kAction));
}

}  // namespace qv::db
