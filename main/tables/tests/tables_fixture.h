// A library, its open tables and a setup to put them in.

#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "main/tables/opening/open_tables.h"
#include "platform/database/table_def.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {

using Record = std::vector<Value>;
using Records = std::vector<Record>;

Records ReadAll(TransferTable& table);
// None of the values may be altered on the way.
void AddRecord(TransferTable& table, const Record& record);

class TablesTest : public testing::Test, public LibraryFixture {
 protected:
  using enum db::FieldType;

  explicit TablesTest(HostEvents* host = nullptr) : LibraryFixture(host) {}

  // Puts the table into data.mdb in the home.
  TableRow MakeTable(const db::TableDef& def, const Records& records = {});
  db::TableDef Describe(const TableRow& table);
  Records Stored(const TableRow& table);
  // Throws when the table does not open.
  TransferTable& Open(const TableRow& table, OpenAs role = OpenAs::kTable);

  OpenTables tables{library};
  SetupBuilder setup{library, "TEST"};
};

}  // namespace qv::test
