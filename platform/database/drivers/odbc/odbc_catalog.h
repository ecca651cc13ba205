// The tables of an ODBC data source: what there is, and how to make another.

#pragma once

#include <string>
#include <vector>

#include "platform/database/drivers/odbc/odbc_connection.h"
#include "platform/database/table_def.h"

namespace qv::db {

std::vector<std::string> ServerTables(OdbcConnection& connection);

// `table` is spelt as the server has it. Its primary key is shown as the index "PrimaryKey".
TableDef DescribeServerTable(OdbcConnection& connection, const std::string& table);

// With the server's own names for the types, and with its indexes.
void CreateServerTable(OdbcConnection& connection, const TableDef& def);

}  // namespace qv::db
