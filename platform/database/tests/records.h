// Writing and reading whole records in a line, for the engine's tests.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/database/database.h"
#include "platform/database/table.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv::test {

using Record = std::vector<Value>;

// Sets the leading fields.
void Add(db::Table& table, const Record& record);
void Add(db::Database& database, const std::string& table, const std::vector<Record>& records);

Record Current(const db::Table& table);
std::vector<Record> AllRecords(db::Table& table);

// One field of the current record and of all after it, separated by blanks; a null is "-".
std::string Walk(db::Table& table, int field = 0);
std::string Walk(db::Database& database, const db::Sql& select);

bool Seek(db::Table& table, const Record& keys);
void Change(db::Table& table, const std::string& field, const Value& value);

// The number of the Error that it throws, else 0.
int ErrorOf(const std::function<void()>& action);
// The text of that Error.
std::string ErrorTextOf(const std::function<void()>& action);

DateTime Date(const std::string& text);

// What the sqlite3 program prints for the statements.
std::string Sqlite(const std::string& file, const std::string& statements);

}  // namespace qv::test
