/*
 * Lets a test write, read and compare whole records in one expression. Writing goes through a
 * table's AddNew or Edit, then Set, then Update, and reading moves the table's own current record,
 * so a helper that walks leaves the table past its last record. Failures are turned into a number
 * or a text that a test can compare.
 */
#include "platform/database/tests/records.h"

#include "platform/system/error.h"
#include "platform/system/text.h"
#include "tests/support/command.h"

namespace qv::test {
namespace {

// Only an Error is caught; any other exception passes through and fails the test. Number 0 stands
// for no error.
Error Thrown(const std::function<void()>& action) {
  try {
    action();
    return {0, ""};
  } catch (const Error& error) {
    return error;
  }
}

}  // namespace

void Add(db::Table& table, const Record& record) {
  table.AddNew();
  // A record shorter than the table leaves the remaining fields unset.
  for (int i = 0; i < std::ssize(record); ++i) table.Set(i, record[i]);
  table.Update();
}

void Add(db::Database& database, const std::string& table, const std::vector<Record>& records) {
  const auto open = database.OpenTable(table);
  for (const Record& record : records) Add(*open, record);
}

Record Current(const db::Table& table) {
  Record record;
  for (int i = 0; i < std::ssize(table.def().fields); ++i) record.push_back(table.Get(i));
  return record;
}

std::vector<Record> AllRecords(db::Table& table) {
  std::vector<Record> records;
  for (table.MoveFirst(); table.HasRecord(); table.MoveNext()) records.push_back(Current(table));
  return records;
}

std::string Walk(db::Table& table, int field) {
  std::vector<std::string> values;
  // Starts where the table stands, unlike AllRecords: on the third of five records it gives three
  // values, and a second call gives "".
  for (; table.HasRecord(); table.MoveNext()) {
    values.push_back(table.Get(field).IsNull() ? "-" : table.Get(field).ToText());
  }
  return Join(values, " ");
}

std::string Walk(db::Database& database, const db::Sql& select) {
  return Walk(*database.OpenRecordset(select));
}

bool Seek(db::Table& table, const Record& keys) { return table.Seek(keys); }

void Change(db::Table& table, const std::string& field, const Value& value) {
  table.Edit();
  table.Set(field, value);
  table.Update();
}

int ErrorOf(const std::function<void()>& action) { return Thrown(action).number(); }

std::string ErrorTextOf(const std::function<void()>& action) { return Thrown(action).what(); }

DateTime Date(const std::string& text) { return ParseDate(text).value(); }

std::string Sqlite(const std::string& file, const std::string& statements) {
  // With -bail the program stops at the first statement that fails.
  return OutputOf({"sqlite3", "-bail", file, statements});
}

}  // namespace qv::test
