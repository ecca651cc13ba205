/*
 * Fills tables and reads them back as lists of values, so that a test can compare the two.
 * MakeTable writes through the database layer directly, while Stored and Open go through the
 * library's own opening of tables. Where that gives null, both throw with what the user was shown,
 * so that a failing test names the reason.
 */
#include "main/tables/tests/tables_fixture.h"

#include <iterator>
#include <stdexcept>

#include "platform/system/file.h"

namespace qv::test {

Records ReadAll(TransferTable& table) {
  Records records;
  for (bool found = table.dvMoveFirst(); found; found = table.dvMoveNext()) {
    Record& record = records.emplace_back();
    for (int field = 0; field < std::ssize(table.fields()); ++field) {
      // Copied, since the reference that dvFv gives is good only until the next move.
      record.push_back(table.dvFv(field));
    }
  }
  return records;
}

void AddRecord(TransferTable& table, const Record& record) {
  table.BeginAdd();
  for (int field = 0; field < std::ssize(record); ++field) {
    // An alteration fails the test without stopping it, so the record is still written.
    EXPECT_FALSE(table.dvfvSet(field, record[field])) << record[field];
  }
  table.WriteRecord();
}

TableRow TablesTest::MakeTable(const db::TableDef& def, const Records& records) {
  const TableRow table = DatabaseTable(home / "data.mdb", def.name);
  // Only the first table creates the file; later ones go into the same database.
  if (!IsFile(table.database_name)) services.engine.CreateDatabase(table.database_name);
  tables.DatabaseOf(table.location())->ReplaceTable(def, [&](db::Table& fresh) {
    for (const Record& record : records) {
      fresh.AddNew();
      for (int field = 0; field < std::ssize(record); ++field) fresh.Set(field, record[field]);
      fresh.Update();
    }
  });
  return table;
}

db::TableDef TablesTest::Describe(const TableRow& table) {
  return tables.DatabaseOf(table.location())->Describe(table.table_name);
}

Records TablesTest::Stored(const TableRow& table) {
  const auto reader = tables.OpenForReading(TableDescription(table));
  if (!reader) throw std::runtime_error(testing::PrintToString(user.shown));
  return ReadAll(*reader);
}

TransferTable& TablesTest::Open(const TableRow& table, OpenAs role) {
  TransferTable* opened = tables.qvOpenTable(table.table_id, role);
  if (!opened) throw std::runtime_error(testing::PrintToString(user.shown));
  return *opened;
}

}  // namespace qv::test
