// A cursor over a table of an ODBC data source, or over the result of a query.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/drivers/odbc/odbc_connection.h"
#include "platform/database/table.h"

namespace qv::db {

struct ServerQuery {
  std::string text;
  std::vector<Value> parameters;
  std::optional<TableDef> table;  // where each row is one record of it, which can then be written
  // For a table that may only be appended to: its other rows are fetched when a move needs them,
  // and then include those that were added through it.
  bool fetches_lazily = false;
};

// The rows are copied here, since a server's cursor seldom survives a commit. Records are edited
// and deleted by their primary key, which must be among the fields. There is no seek.
std::unique_ptr<Table> OpenOdbcTable(OdbcConnection& connection, ServerQuery query);

}  // namespace qv::db
