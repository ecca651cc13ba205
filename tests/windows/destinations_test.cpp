// An export that gains a second destination in the editor: a link that moves from one destination
// to another is asked for, and a destination that no field feeds is never written.

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "main/library/rows.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/program/pick_table.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"
#include "tests/support/readers.h"

namespace qv::test {
namespace {

using testing::UnorderedElementsAre;
using Texts = std::vector<std::string>;
using enum db::FieldType;

// Started before the members are made, which write into its library.
struct StartedProgram : ProgramFixture {
  StartedProgram() { Start(); }
};

class Destinations : public testing::Test, public StartedProgram {
 protected:
  Destinations() {
    home.Write("people.txt", "\"CODE\",\"NAME\"\r\n\"007\",\"Ann\"\r\n\"008\",\"Bob\"\r\n");
    const std::vector<db::FieldDef> fields = {{"CODE", kText, 10}, {"NAME", kText, 20}};
    source = setup.AddSource(TextTable(home / "people.txt"), fields);
    const TableRow dbf =
        setup.AddDestination(DatabaseTable(Upper(home.path()), "OUT.DBF", "DBASE III;"), fields);
    setup.LinkSameNames(source, dbf);
    setup.Relate(source, dbf, "O");
  }

  QWidget& OpenSetup() {
    script.Window("qvSetUpDlg",
                  [](QWidget& dialog) { DoubleClick(dialog, "lstSetupNames", "TWO"); });
    Click(main_window(), "mnuOpen");
    QWidget* window = FindWindow("qvSetup");
    if (!window) throw std::runtime_error("no Field Mapping window");
    return *window;
  }

  // Insert with the destination list chosen; the new worksheet is laid out as the source. The
  // questions that follow are the caller's to add.
  void InsertWorksheet(QWidget& window, const std::function<void()>& questions) {
    PickFile(script, "Excel v2.1-5.0", home / "OUT.XLS")
        .Box("Create it when export begins?", Answer::kYes);
    script.Window("qvChoice", [](QWidget& choice) { Click(choice, "cmdOK"); });
    script.Window("qvTblStructure", [](QWidget& dialog) { Click(dialog, "cmdOK"); });
    questions();
    Choose(window, "Outline2", "Out");
    Click(window, "cmdNew2");
  }

  // As "source field --> destination table.field".
  Texts Links() {
    Texts links;
    for (const FieldRow& field :
         library().tblSourceDetail.Where({{&FieldRow::setup_id, setup.id()}})) {
      if (!field.IsLinked()) continue;
      const TableRow table = library().FindTable(field.linked_table_id).value();
      links.push_back(field.field_alias + " --> " + table.real_name + "." +
                      field.linked_field_alias);
    }
    return links;
  }

  std::string DbfRecords() const { return DbfRecordsOf(home / "OUT.DBF"); }

  SetupBuilder setup{library(), "TWO", "E"};
  TableRow source;
  Script script;
};

TEST_F(Destinations, ALinkThatMovesIsAskedForAndAnUnfedDestinationIsNotWritten) {
  QWidget& window = OpenSetup();
  // The offer names the table just added, and taking it would move both links.
  InsertWorksheet(window, [&] {
    script.Box("between table 'People' and 'Out.Xls'?", Answer::kYes)
        .Box("2 field(s) of table 'People' are linked to table 'Out' already.", Answer::kNo);
  });
  EXPECT_THAT(Links(), UnorderedElementsAre("CODE --> OUT.DBF.CODE", "NAME --> OUT.DBF.NAME"));

  script.Box("between table 'People' and 'Out.Xls'?", Answer::kYes)
      .Box("linking them to 'Out.Xls' removes those links", Answer::kYes);
  Drag(window, "Outline1", "People", "Outline2", "Out.Xls");
  EXPECT_THAT(Links(), UnorderedElementsAre("CODE --> OUT.XLS.CODE", "NAME --> OUT.XLS.NAME"));

  // Before, the dBASE file got one empty record for each person, and the run said COMPLETE.
  script.Box("No field is linked to destination table 'OUT'")
      .Box("Transfer CANCELLED. \r0 records processed.");
  EXPECT_FALSE(runtime().RunSetup(setup.id()));
  EXPECT_EQ(DbfRecords(), "");
  EXPECT_THAT(home.Read("QV.LOG"), testing::Not(testing::HasSubstr("Completed")));

  // One link goes back, which is asked for too; then each destination gets its field.
  script.Box(
      "Source field 'CODE' is linked to destination field 'CODE' of table 'Out.Xls' already.",
      Answer::kYes);
  Drag(window, "Outline1", "People\\Code", "Outline2", "Out\\Code");
  EXPECT_THAT(Links(), UnorderedElementsAre("CODE --> OUT.DBF.CODE", "NAME --> OUT.XLS.NAME"));
  script.Box("Transfer COMPLETE. \r2 records processed.");
  EXPECT_TRUE(runtime().RunSetup(setup.id()));
  EXPECT_EQ(DbfRecords(), "{'CODE': '007', 'NAME': ''}\n{'CODE': '008', 'NAME': ''}\n");
  EXPECT_EQ(SheetRowsOf(home / "OUT.XLS"), "[['CODE', 'NAME'], ['', 'Ann'], ['', 'Bob']]\n");
}

}  // namespace
}  // namespace qv::test
