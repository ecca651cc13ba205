// How a table definition is written in SQLite, and what the types of any SQLite file mean to us.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/database/table_def.h"

namespace qv::db {

// The field that a column of this declared type is shown as. An unknown type is a Text of any size.
FieldDef DeclaredField(std::string name, std::string_view declared_type);

// The quoted name and the type. DeclaredField reads the same field from it.
std::string ColumnDeclaration(const FieldDef& field);

// The table with its primary key, under a name that need not be its last.
std::string CreateTableStatements(const TableDef& def, std::string_view name);
// Its other indexes. SQLite's index names are per database, so each carries the table's name.
std::string CreateIndexStatements(const TableDef& def);

// The name of a stored index without the table's; none for one that only serves a counter.
std::optional<std::string> ShownIndexName(std::string_view table, std::string_view stored_name);
// The name that the statement gives the primary key, else "PrimaryKey".
std::string PrimaryKeyName(std::string_view create_statement);

}  // namespace qv::db
