// Runs statements over the tables of any driver, by showing them to SQLite as virtual tables. Every
// write goes through the table's own cursor, which enforces its types, sizes and keys.

#pragma once

#include <cstdint>
#include <memory>

#include "platform/database/database.h"
#include "platform/database/sql/translator.h"
#include "platform/database/table.h"

namespace qv::db {

std::unique_ptr<Table> SelectOverTables(Database& database, const Translation& select);

// All or nothing. Answers the number of records it touched.
int64_t ExecuteOverTables(Database& database, const Translation& action);

}  // namespace qv::db
