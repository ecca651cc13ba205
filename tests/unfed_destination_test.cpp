// An unattended run of the built program, into two destinations of which only one is fed by a
// field: it writes neither, and fails.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/system/file.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/readers.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using testing::HasSubstr;

class UnfedDestination : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    builder_.library.Open(library());
    home.Write("people.txt", "\"CODE\",\"NAME\"\r\n\"007\",\"Ann\"\r\n\"008\",\"Bob\"\r\n");
  }

  // People go to a dBASE file and to a worksheet; `linked` says which of them get the fields.
  void AddSetup(bool dbf_linked, bool sheet_linked, bool dbf_code_included = true) {
    const std::vector<db::FieldDef> fields = {{"CODE", kText, 10}, {"NAME", kText, 20}};
    SetupBuilder setup(builder_.library, "TWO", "E");
    const TableRow source = setup.AddSource(TextTable(home / "people.txt"), fields);
    const TableRow dbf =
        setup.AddDestination(DatabaseTable(home.path(), "OUT.DBF", "DBASE III;"), fields);
    TableRow sheet = DatabaseTable(home.path(), "OUT.XLS", "EXT;EXCEL");
    sheet.table_alias = "SHEET";
    sheet = setup.AddDestination(sheet, fields);
    setup.Relate(source, dbf, "O");
    setup.Relate(source, sheet, "O");
    if (dbf_linked) setup.Link(source, "CODE", dbf, "CODE");
    if (!dbf_code_included) {
      FieldRow code = setup.Field(dbf, "CODE");
      code.include = false;
      TestRows(builder_.library).Detail(Side::kDestination).Save(code);
    }
    if (sheet_linked) setup.Link(source, "NAME", sheet, "NAME");
  }

  std::string DbfRecords() const { return DbfRecordsOf(home / "OUT.DBF"); }

  LibraryFixture builder_;
};

// Unlinked, or linked only to a field that is left out.
TEST_F(UnfedDestination, IsNeverWrittenAndFailsTheRun) {
  for (const bool linked_but_left_out : {false, true}) {
    SCOPED_TRACE(linked_but_left_out);
    AddSetup(/*dbf_linked=*/linked_but_left_out, /*sheet_linked=*/true,
             /*dbf_code_included=*/!linked_but_left_out);
    const Finished finished = Start("[HIDE][RUN(TWO)][CLOSE]");
    EXPECT_NE(finished.status, 0);
    EXPECT_THAT(finished.err, HasSubstr("No field is linked to destination table 'OUT'"));
    EXPECT_EQ(DbfRecords(), "");
    EXPECT_FALSE(IsFile(home / "OUT.XLS"));
    EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Cancelled,RECORDS TRANSFERRED:0"));
    builder_.library.SetupDeleteRows(
        builder_.library.tblSetupHeader.Get({{&SetupRow::setup_name, "TWO"}}).setup_id);
  }
}

TEST_F(UnfedDestination, FedByOneFieldEachBothGetTheirRecords) {
  AddSetup(/*dbf_linked=*/true, /*sheet_linked=*/true);
  const Finished finished = Start("[HIDE][RUN(TWO)][CLOSE]");
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(DbfRecords(), "{'CODE': '007', 'NAME': ''}\n{'CODE': '008', 'NAME': ''}\n");
  EXPECT_EQ(SheetRowsOf(home / "OUT.XLS"), "[['CODE', 'NAME'], ['', 'Ann'], ['', 'Bob']]\n");
}

}  // namespace
}  // namespace qv::test
