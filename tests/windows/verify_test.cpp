// Setups whose tables have changed since they were designed, brought up to date in the editor: by
// Verify from its menu, or by deleting a field in the Table Structure dialog.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "main/dialogs/table_structure.h"
#include "tests/support/command.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using testing::ElementsAre;

class EditorVerify : public testing::Test, public ProgramFixture {
 protected:
  EditorVerify() {
    Start();
    desk().services.engine.CreateDatabase(home / "data.mdb");
    Execute("create table wide (Id integer, Name varchar(12))");
    SetupBuilder setup(library(), "WIDE");
    const std::vector<db::FieldDef> fields = {{"Id", kLong, 4}, {"Name", kText, 12}};
    source = setup.AddSource(DatabaseTable(home / "data.mdb", "wide"), fields);
    setup.AddDestination(DatabaseTable(home / "data.mdb", "copy"), fields);
  }

  // By another program, as a table changes behind a setup's back.
  void Execute(const std::string& sql) { OutputOf({"sqlite3", home / "data.mdb", sql}); }

  std::vector<std::string> SourceFields() {
    std::vector<std::string> names;
    for (const FieldRow& row : library().FieldsOf(source)) names.push_back(row.field_name);
    return names;
  }

  TableRow source;
  Script script;
};

// Once the row of the long name failed with the engine's number, and took the others with it.
TEST_F(EditorVerify, AddsTheNewFieldsAndNamesOneWhoseNameIsTooLongToKeep) {
  const std::string long_name(65, 'L');
  Execute(fmt::format("alter table wide add column {} varchar(4)", long_name));
  Execute("alter table wide add column Extra varchar(4)");

  script.Window("qvSetUpDlg",
                [](QWidget& dialog) { DoubleClick(dialog, "lstSetupNames", "WIDE"); });
  Click(main_window(), "mnuOpen");
  script.Box("names longer than 64 characters, and cannot be added to the Setup:\r" + long_name)
      .Box("Verify complete.");
  Click(main_window(), "mnuVerifySetup");
  EXPECT_TRUE(script.done());
  EXPECT_THAT(SourceFields(), ElementsAre("[Id]", "[Name]", "[Extra]"));
}

// Once the merge became an overwrite without keys, and the next run emptied the table it merged
// into.
TEST(DeletedKey, LeavesTheMergeAMergeThatTheRunRefuses) {
  ProgramFixture program;
  program.Start("[RUNWINDOW][NOCONFIRM]");
  const TempDir& home = program.home;
  home.Write("in.txt", "CODE,NAME\n1,Ann\n2,Bob\n");
  OutputOf({"sqlite3", home / "data.mdb",
            "create table people (CODE integer primary key, NAME varchar(12));"
            "insert into people values (1, 'old'), (2, 'old'), (3, 'old');"});
  const std::vector<db::FieldDef> fields = {{"CODE", kLong, 4}, {"NAME", kText, 12}};
  SetupBuilder setup(program.library(), "MERGE");
  const TableRow source = setup.AddSource(TextTable(home / "in.txt"), fields);
  const TableRow people = setup.AddDestination(DatabaseTable(home / "data.mdb", "people"), fields);
  setup.LinkSameNames(source, people);
  setup.Relate(source, people, "U", {{"CODE", "CODE"}});

  Script script;
  script.Window("qvTblStructure", [](QWidget& dialog) {
    Press(dialog, "SSDataGrid1", Qt::Key_Home, Qt::ControlModifier);
    Press(dialog, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    Click(dialog, "cmdOK");
  });
  ASSERT_TRUE(
      ModifyTable(program.desk(), program.tables(), source.table_id, people.table_id, false));
  const RelationRow relation =
      program.library().tblRelationships.Get({{&RelationRow::setup_id, setup.id()}});
  EXPECT_EQ(relation.update_type + relation.field_order1 + relation.field_order2, "U");

  script.Box("Linking field/index for look up relation not found.").Box("Transfer CANCELLED.");
  EXPECT_FALSE(program.runtime().RunSetup(setup.id()));
  EXPECT_TRUE(script.done());
  EXPECT_EQ(OutputOf({"sqlite3", home / "data.mdb", "select * from people"}),
            "1|old\n2|old\n3|old\n");
}

}  // namespace
}  // namespace qv::test
