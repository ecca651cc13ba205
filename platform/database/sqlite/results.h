// Takes the rows of a select out of SQLite.

#pragma once

#include <memory>
#include <string>

#include "platform/database/row_spool.h"
#include "platform/database/sqlite/connection.h"
#include "platform/database/table.h"

namespace qv::db {

// A record set that cannot be edited. A computed field has the type that its values suggest.
std::unique_ptr<Table> TakeSnapshot(Statement select, std::string name);

// The first column of every row.
RowSpool TakeBookmarks(Statement select);

}  // namespace qv::db
