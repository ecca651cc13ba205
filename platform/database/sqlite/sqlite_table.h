// A cursor over a table of a SQLite file.

#pragma once

#include <memory>

#include "platform/database/sqlite/layout.h"
#include "platform/database/sqlite/session.h"
#include "platform/database/table.h"

namespace qv::db {

// Not for a view. The bookmarks of a table that has rowids are its rowids.
std::unique_ptr<Table> OpenSqliteTable(Session& session, Layout layout);

}  // namespace qv::db
