// Tables of every kind are defined in the Table Structure dialog, and the setup is then run.

#include "main/dialogs/table_structure.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include "main/common/ini.h"
#include "main/engine/run.h"
#include "main/library/links.h"
#include "main/tables/opening/open_tables.h"
#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/system/text.h"
#include "platform/worksheets/conversion.h"
#include "tests/support/command.h"
#include "tests/support/main/oldest_library.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"
#include "tests/support/readers.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum StructureRequest::Transfer;
using Texts = std::vector<std::string>;

// The name that the script and the fixture know the dialog by. The source and the destination open
// under the same name, so two queued handlers are told apart by their order alone.
constexpr char kDialog[] = "qvTblStructure";

// Returns the live grid, so a model index or a cell rectangle taken from it holds good only until
// the rows change.
QTableView& Grid(QWidget& dialog) { return Find<QTableView>(dialog, "SSDataGrid1"); }

// The cells that are shown, without the blank row.
Texts Rows(QWidget& dialog) {
  const QTableView& grid = Grid(dialog);
  Texts rows;
  for (int row = 0; row < grid.model()->rowCount(); ++row) {
    // The header "*" marks the blank row for a new field. Reading stops there, so an expected list
    // never ends with an empty entry.
    if (grid.model()->headerData(row, Qt::Vertical) == "*") break;
    Texts cells;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
      // Which columns are shown depends on the kind of table and its format, so a row has a
      // different number of parts from test to test: "Name|Text|7" for a delimited source,
      // "Name|Character|7|25|Yes" for a dBASE destination.
      if (grid.isColumnHidden(column)) continue;
      cells.push_back(ui::FromQt(grid.model()->index(row, column).data().toString()));
    }
    rows.push_back(Join(cells, "|"));
  }
  return rows;
}

// Types in the grid from the first cell of the row on. ">" is the right arrow and "\n" Enter.
void TypeInRow(QWidget& dialog, int row, std::string_view keys) {
  // Ctrl+Home gives a fixed starting point wherever the last edit ended. The Down keys then count
  // rows from 0, so a row equal to the number of fields is the blank one. With empty keys the call
  // does nothing but make that row current.
  Press(dialog, "SSDataGrid1", Qt::Key_Home, Qt::ControlModifier);
  for (int step = 0; step < row; ++step) Press(dialog, Qt::Key_Down);
  for (const char key : keys) {
    if (key == '>' || key == '\n') {
      Press(dialog, key == '>' ? Qt::Key_Right : Qt::Key_Return);
    } else {
      // The focus widget is asked for again at each key, because the first character can open a
      // cell editor that takes the focus, and the rest of the text must go there.
      QTest::keyClick(dialog.focusWidget(), key);
    }
  }
  // Work that the keys have queued is done before the caller reads the grid or sends more input.
  QApplication::processEvents();
}

// Drags over the preview; lines and positions count from 1.
void Mark(QWidget& dialog, int line, int start, int size) {
  auto& preview = Find<QPlainTextEdit>(dialog, "Text1");
  // Gives the point in front of a character. Mark(dialog, 3, 4, 5) takes block 2 and moves 3
  // characters right for the start and 8 for the end, which spans positions 4 to 8, the "Carol" of
  // "003Carolxx56". The cursor rectangle is in viewport coordinates, so the mouse events go to the
  // viewport and not to the edit itself.
  const auto before = [&](int position) {
    QTextCursor cursor(preview.document()->findBlockByNumber(line - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, position - 1);
    return preview.cursorRect(cursor).center();
  };
  // A click at the start of the line drops the selection of an earlier drag. A press inside
  // selected text could otherwise begin to drag that text instead of marking a new stretch.
  QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, before(1));
  QTest::mousePress(preview.viewport(), Qt::LeftButton, {}, before(start));
  QTest::mouseMove(preview.viewport(), before(start + size));
  QTest::mouseRelease(preview.viewport(), Qt::LeftButton, {}, before(start + size));
}

// Has the signature of a window handler, so it can be queued as it is when a proposal is to be
// taken unchanged. The condition windows have a button of the same name and are closed with it
// too.
void Accept(QWidget& dialog) { Click(dialog, "cmdOK"); }

// Tests queue on the script the windows and boxes that they expect, and only then make the call
// that opens them, since that call returns after the dialogs are done. NewSetup fills the request,
// and RunSetup and Stored read the tables that it names, so they speak of the latest setup.
class TableStructure : public testing::Test, public ProgramFixture {
 protected:
  TableStructure() {
    Start("[RUNWINDOW][NOCONFIRM]");
    // The program has to be started first: the file is described through At, which looks its
    // driver up in the library.
    people =
        TextFile("people.txt", "CODE,AMOUNT,BORN\n007,12.25,1970-01-31\n008,3.75,2001-12-24\n");
    // The ODBC tables live in this SQLite file. The data source written next names it, and At
    // hands out the path of that data source and not of the file.
    desk().services.engine.CreateDatabase(home / "server.sqlite");
    home.Write("server.dsn", "[ODBC]\nDriver=SQLite3\nDatabase=" + home / "server.sqlite" + "\n");
    // Btrieve needs three things here: a driver row marked as installed, an entry in the program's
    // INI file, and a data dictionary in the home directory, which is where At looks for FILE.DDF.
    TestRows(library()).tblDrivers.Change({{&DriverRow::driver_name, "Btrieve"}},
                                          [](DriverRow& driver) { driver.installed = true; });
    WriteINI("Installable ISAMs", "Btrieve", "BTR200", desk().settings.gIniFile);
    db::CreateDataDictionary(desk().services.engine, home.path());
  }

  // Builds the choice that a user would make in the open dialog. The driver's connect string is
  // taken from the library, so a driver name that is not in its table cannot be used here.
  TableChoice At(std::string driver, std::string name) {
    const std::string connect =
        library().tblDrivers.Get({{&DriverRow::driver_name, driver}}).driver_connect;
    // The connect string decides what counts as the database. An empty one means data.mdb, ODBC
    // the data source file and Btrieve its dictionary. For the rest, such as dBASE, text and
    // worksheets, the directory is the database and the table name is the file in it.
    const std::string database = connect.empty()                  ? home / "data.mdb"
                                 : connect.starts_with("ODBC")    ? home / "server.dsn"
                                 : connect.starts_with("BTRIEVE") ? home / "FILE.DDF"
                                                                  : home.path();
    return {driver, {database, connect, name}};
  }

  // Writes the file before describing it, and replaces one of the same name. Empty content gives a
  // destination that exists but has no fields yet.
  TableChoice TextFile(std::string name, std::string_view content) {
    home.Write(name, content);
    return At("Text File", name);
  }

  // Opens the dialog as the editor does for a new setup, and links the fields of the same names.
  bool NewSetup(StructureRequest::Transfer transfer, TableChoice source, TableChoice destination) {
    // The whole request is replaced, so nothing carries over from an earlier setup in the same
    // test. The arguments of the call are evaluated before that, and may still use the old
    // request.
    request = {.setup_id = library().NewSetupId(),
               .transfer = transfer,
               .source = {source, library().NewTableId(), "IN"},
               .destination = {destination, library().NewTableId(), "OUT"},
               .base = source,
               .first_time = true};
    // An import asks about its source whatever the kind. An export does so only if the source's
    // connect string starts with "EXT;". So a test that exports people queues two windows, and one
    // that exports from data.mdb queues one. A cancelled dialog ends the call with false.
    const bool shows_source = transfer == kImport || source.location.connect.starts_with("EXT;");
    if (shows_source && !TblStructureActivate(desk(), tables(), request)) return false;
    // The second opening uses the same request, turned to the destination. An import does not get
    // here with a dialog: its destination is taken as it is.
    request.master = Side::kDestination;
    if (transfer == kExport && !TblStructureActivate(desk(), tables(), request)) return false;
    TestRows(library()).tblSetupHeader.Change({{&SetupRow::setup_id, request.setup_id}},
                                              [](SetupRow& setup) { setup.verify_setup = true; });
    // Both tables must be in the library by now, because Stored reads them from there. Fields
    // without a partner of the same name stay unlinked and arrive empty.
    LinkMatchingFields(library(), Stored(request.source), Stored(request.destination));
    return true;
  }

  // Reads the row afresh at each call, so it shows what was saved and not what the request asked
  // for. A table that is missing raises an exception, which fails the test.
  TableRow Stored(const StructureTable& table) {
    return library().FindTable(table.table_id).value();
  }

  // Answers the destination's records.
  Texts RunSetup() {
    // The closing message has to be queued before the run, which does not return until it is
    // answered.
    script.Box("Transfer COMPLETE.");
    EXPECT_TRUE(runtime().RunSetup(request.setup_id));
    // The records are read back through the program's own table layer, with the stored
    // description, so one loop serves every driver. A table that does not open gives an empty
    // list, and the comparison in the test then fails.
    const auto table = tables().OpenForReading(TableDescription(Stored(request.destination)));
    Texts records;
    for (bool found = table && table->dvMoveFirst(); found; found = table->dvMoveNext()) {
      Texts values;
      for (int field = 0; field < std::ssize(table->fields()); ++field) {
        const Value& value = table->dvFv(field);
        // Dates are put in ISO form so that the same expected text fits each kind of table. An
        // empty value becomes an empty part, as at the end of "009|1.25|".
        values.push_back(value.IsDate() ? IsoText(value.date()) : value.ToText());
      }
      records.push_back(Join(values, "|"));
    }
    return records;
  }

  // Of a file whose columns are a text, a number and a date.
  static void DefinePeople(QWidget& dialog) {
    // The names row is switched on first. Then ">n" steps from the name to the type of the second
    // field and picks Numeric, and ">d" picks Date for the third. The first stays Text, which
    // keeps the zeros of "007".
    Click(dialog, "chkFirstRow");
    TypeInRow(dialog, 1, ">n");
    TypeInRow(dialog, 2, ">d");
    Accept(dialog);
  }

  TableChoice people;
  // The lines of people.txt as RunSetup reports them: fields in the order of the file, joined by
  // "|".
  const Texts people_records = {"007|12.25|1970-01-31", "008|3.75|2001-12-24"};
  // Set anew by NewSetup. The dictionary test fills it by hand, as it has a source and no
  // destination.
  StructureRequest request;
  Script script;
};

// Each kind goes through up to three setups: people is exported into it, the result is exported
// into a Quorvel Database, and another file is imported into it. The second proves that the
// program can read what it wrote.
TEST_F(TableStructure, EveryKindOfTableIsExportedToAndFromAndImportedInto) {
  const std::pair<std::string, std::string> kinds[] = {{"Quorvel Database", "OUT"},
                                                       {"ODBC", "Out"},
                                                       {"Btrieve", "OUT"},
                                                       {"dBase III", "D3.DBF"},
                                                       {"dBase IV", "D4.DBF"},
                                                       {"FoxPro 2.5", "FOX.DBF"},
                                                       {"Paradox 3.x", "P3.DB"},
                                                       {"Paradox 4.x", "P4.DB"},
                                                       {"Text File", "OUT.TXT"},
                                                       {"Excel v2.1-5.0", "OUT.XLS"},
                                                       {"Lotus 123 v1.0-v2.x", "OUT.WK1"},
                                                       {"Lotus 123 v3.0-v5.0", "OUT.WK3"},
                                                       {"Symphony v1.x", "OUT.WR1"},
                                                       {"Quattro PRO v1.0-v6.0", "OUT.WQ1"}};
  for (const auto& [driver, name] : kinds) {
    SCOPED_TRACE(driver);
    const TableChoice table = At(driver, name);
    const bool is_file = table.location.connect.starts_with("EXT;");
    // The layout of people.txt is remembered in TEXT.INI. Without this, chkFirstRow would already
    // be checked in the second round, and the click in DefinePeople would switch it off.
    home.Write("TEXT.INI", "");
    script.Window(kDialog, DefinePeople).Window(kDialog, [&](QWidget& dialog) {
      // A Paradox table is not accepted without a primary index. The box and the index window are
      // queued before Accept is clicked, as they open during that click.
      if (table.location.connect.starts_with("PARADOX")) {
        script.Box("you must define a primary index").Window("qvAddIndex", [](QWidget& index) {
          DoubleClick(index, "cFieldList", "CODE");
          Click(index, "cDone");
        });
      }
      Accept(dialog);
    });
    ASSERT_TRUE(NewSetup(kExport, people, table));
    EXPECT_EQ(RunSetup(), people_records);

    // A file as the source brings up its own dialog before that of the destination, so one more
    // window has to be answered.
    if (is_file) script.Window(kDialog, Accept);
    script.Window(kDialog, Accept);
    // The new table is named after the setup just run, since the argument is evaluated before
    // NewSetup replaces the request. The name therefore differs in each round, and the tables do
    // not collide in data.mdb.
    ASSERT_TRUE(
        NewSetup(kExport, table, At("Quorvel Database", fmt::format("T{}", request.setup_id))));
    EXPECT_EQ(RunSetup(), people_records);

    // The import is tried with the databases and the text file. The other file kinds end their
    // round here.
    if (is_file && driver != "Text File") continue;
    // Once its source is accepted, an import goes on to the relationships window, which is closed
    // so that the links are made by NewSetup.
    script
        .Window(kDialog,
                [](QWidget& dialog) {
                  Click(dialog, "chkFirstRow");
                  Accept(dialog);
                })
        .Window("qvTblRelationships", [](QWidget& dialog) { dialog.close(); });
    // The columns come in another order than in the table and BORN is missing. Linking by name
    // puts 009 under CODE and 1.25 under AMOUNT, the date stays empty, and the record is added
    // after the two that were there.
    ASSERT_TRUE(NewSetup(kImport, TextFile("more.txt", "AMOUNT,CODE\n1.25,009\n"), table));
    EXPECT_THAT(RunSetup(), ElementsAre(people_records[0], people_records[1], "009|1.25|"));
  }
}

// The first handler sets up the source and the second the destination. Boxes are queued just
// before the step that raises them, and a refused Accept leaves the dialog open for the next try.
TEST_F(TableStructure, ADelimitedFileIsLaidOutAndItsDestinationRearranged) {
  const TableChoice source =
      TextFile("in.txt", "Name|Born|Sum|Note\n'Ann|Lee'|31.01.1970|1250|x\n");
  script.Window(kDialog, [&](QWidget& dialog) {
    EXPECT_FALSE(IsEnabled(dialog, "cmbDelimiter"));
    Choose(dialog, "cmbFormat", "Custom Delimited");
    Type(dialog, "cmbDelimiter", "");
    script.Box("You must specify a field delimiter character.");
    Accept(dialog);
    Choose(dialog, "cmbDelimiter", "|");
    // With this the "|" inside 'Ann|Lee' belongs to the value. The name then counts 7 characters
    // without its quotes, which is the size expected below.
    Choose(dialog, "cmbSurround", "'");
    Click(dialog, "chkFirstRow");
    TypeInRow(dialog, 1, ">d");
    TypeInRow(dialog, 2, ">n");
    Choose(dialog, "cmbDateFormat", "dd-mm-yyyy");
    Choose(dialog, "cmbDateDelimiter", ".");
    Type(dialog, "txtImpliedDecimal", "14");
    script.Box("Implied decimals must be between 0 and 13.");
    Accept(dialog);
    // The letter is not taken, which leaves 2. With two implied decimals the 1250 of the file
    // stands for 12.50, and the run at the end gives 12.5.
    Type(dialog, "txtImpliedDecimal", "x2");
    EXPECT_THAT(Rows(dialog),
                ElementsAre("Name|Text|7", "Born|Date|10", "Sum|Numeric|4", "Note|Text|4"));
    Screenshot(dialog, "structure_text_source");
    Accept(dialog);
  });
  script.Window(kDialog, [&](QWidget& dialog) {
    script.Box("your destination table does not exist yet");
    Click(dialog, "cmdBrowse");
    // Names are compared without regard to case, so "SUM" clashes with "Sum". The row keeps its
    // old name, as the list below shows.
    script.Box("Field name must be unique.");
    TypeInRow(dialog, 0, "SUM\n");
    // The fourth cell is the position, which is proposed in steps of 10. With 25, Name falls
    // between Born at 20 and Sum at 30, so the run writes the date first although the grid still
    // lists Name on top.
    TypeInRow(dialog, 0, ">>>25\n");
    // A space in the fifth cell turns Yes into No, and Note is left out of the table.
    TypeInRow(dialog, 3, ">>>> ");
    // Typed into the blank row, this adds a field. The period and the space are dropped and the
    // rest is cut to the 10 characters that a dBASE field name may have, giving "abcdefghij".
    TypeInRow(dialog, 4, "a.b cdefghijkl\n");
    script.Box("Please fill in field size.");
    Accept(dialog);
    TypeInRow(dialog, 4, ">ll");
    EXPECT_THAT(Rows(dialog), ElementsAre("Name|Character|7|25|Yes", "Born|Date|8|20|Yes",
                                          "Sum|Numeric|Double|30|Yes", "Note|Character|4|40|No",
                                          "abcdefghij|Logical|1|50|Yes"));
    Screenshot(dialog, "structure_destination");
    // Enter is pressed twice in the first row and asks each time. No leaves the dialog open for
    // the second Enter, and Yes saves and closes it.
    script.Box("Save changes and exit?", Answer::kNo).Box("Save changes and exit?", Answer::kYes);
    TypeInRow(dialog, 0, "\n\n");
  });
  ASSERT_TRUE(NewSetup(kExport, source, At("dBase IV", "OUT.DBF")));
  // The added logical field has no source, so the text of its value is left open here.
  EXPECT_THAT(RunSetup(), ElementsAre(testing::StartsWith("1970-01-31|Ann|Lee|12.5|")));
}

// A delimited file is read by position: its later columns must not move up into the gap.
TEST_F(TableStructure, AColumnOfADelimitedSourceThatIsDeletedKeepsItsPlace) {
  script
      .Window(kDialog,
              [](QWidget& dialog) {
                Click(dialog, "chkFirstRow");
                Accept(dialog);
              })
      .Window("qvTblRelationships", [](QWidget& dialog) { dialog.close(); });
  ASSERT_TRUE(NewSetup(kImport, TextFile("in.txt", "A,B,C,D\n1,2,3,4\n"), TextFile("out.txt", "")));

  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_THAT(Rows(dialog), ElementsAre("A|Text|1", "B|Text|1", "C|Text|1", "D|Text|1"));
    // The empty text just moves to the row that Ctrl+Delete is to act on.
    TypeInRow(dialog, 1, "");
    Press(dialog, Qt::Key_Delete, Qt::ControlModifier);
    // B still has its row, so D is at index 3. It has no column after it and goes altogether,
    // while B stays in the list marked No.
    TypeInRow(dialog, 3, "");
    Press(dialog, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_THAT(Rows(dialog), ElementsAre("A|Text|1|Yes", "B|Text|1|No", "C|Text|1|Yes"));
    Screenshot(dialog, "structure_left_out_column");
    Accept(dialog);
  });
  ASSERT_TRUE(ModifyTable(desk(), tables(), request.source.table_id, "", false));
  // The description of the file keeps B as its second column, so C is still read from the third. D
  // is no longer described.
  EXPECT_THAT(home.Read("TEXT.INI"),
              testing::HasSubstr("Col1=\"A\" Char Width 1\r\nCol2=\"B\" Char Width 1\r\n"
                                 "Col3=\"C\" Char Width 1\r\n"));
  // The destination was laid out before the change and still has four fields. B and D now get
  // nothing.
  EXPECT_THAT(RunSetup(), ElementsAre("1||3|"));
}

// In each line positions 4 to 8 hold a name and 11 to 12 a number. The digits in front and the
// "xx" between are covered by no field and must not reach the output.
TEST_F(TableStructure, FixedLengthFieldsAreMarkedWithTheMouse) {
  const TableChoice source = TextFile("in.txt", "001Ann  xx12\n002Bob  xx34\n003Carolxx56\n");
  script.Window(kDialog, [&](QWidget& dialog) {
    Choose(dialog, "cmbFormat", "Fixed Length");
    EXPECT_THAT(Rows(dialog), ElementsAre("Field1|Text|1|1"));
    Mark(dialog, 3, 4, 5);
    // A drag sets the start and size of the current row. Moving to the blank row first makes the
    // next drag add a field instead of changing Field1.
    TypeInRow(dialog, 1, "");
    Mark(dialog, 1, 11, 2);
    script.Box("Please fill in field name.");
    Accept(dialog);
    TypeInRow(dialog, 1, "Age\n");
    EXPECT_THAT(Rows(dialog), ElementsAre("Field1|Text|5|4", "Age|Text|2|11"));
    // The preview shows the current field as a selection, here positions 11 and 12 of the first
    // line.
    EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Text1").textCursor().selectedText(), "12");
    Screenshot(dialog, "structure_fixed_source");
    Accept(dialog);
  });
  script.Window(kDialog, [](QWidget& dialog) {
    // The destination is proposed in the format of its source. After the change to tabs the values
    // are written without the blanks that filled them up, so "Ann  " becomes "Ann".
    EXPECT_EQ(TextOf(dialog, "cmbFormat"), "Fixed Length");
    Screenshot(dialog, "structure_text_destination");
    Choose(dialog, "cmbFormat", "Tab Delimited");
    Accept(dialog);
  });
  ASSERT_TRUE(NewSetup(kExport, source, At("Text File", "out.txt")));
  RunSetup();
  EXPECT_EQ(home.Read("out.txt"), "Ann\t12\r\nBob\t34\r\nCarol\t56\r\n");
}

TEST_F(TableStructure, ARangeOfAWorksheetIsRead) {
  // The sheet gets the names in row 1 and the two records in rows 2 and 3.
  auto sheet = wks::Output::qv_initUserdict(wks::FileType::kExcel);
  for (const char* name : {"Left", "Middle", "Right"}) sheet.qv_AddUserVar({name});
  sheet.QV_OpenOutFile(home / "in.xls");
  for (const char* record : {"a b c", "d e f"}) {
    for (int field = 0; const auto& value : Split(record, " "))
      sheet.qv_SetVarAnyFromStr(field++, value);
    sheet.qv_WriteRecord();
  }
  sheet.qv_closefiles();

  script.Window(kDialog, [&](QWidget& dialog) {
    EXPECT_FALSE(IsEnabled(dialog, "cmbSheet"));
    // A single cell is not a range. Enter brings the message and clears the box, so the next entry
    // starts empty.
    Type(dialog, "txtRange", "b1");
    script.Box("Worksheet range should be specified in the format of:");
    Press(dialog, Qt::Key_Return);
    EXPECT_EQ(TextOf(dialog, "txtRange"), "");
    // This range is well formed but lies outside the data. OK stays disabled until a range with
    // something in it is given.
    Type(dialog, "txtRange", "x50:z60");
    script.Box("Range or sheet is empty.");
    Press(dialog, Qt::Key_Tab);
    EXPECT_FALSE(IsEnabled(dialog, "cmdOK"));
    // Blanks and small letters are accepted, and the range is stored as "B1:C2". Its first row
    // gives the names Middle and Right.
    Type(dialog, "txtRange", "b1 : c2");
    Press(dialog, Qt::Key_Tab);
    // The names of a worksheet's columns cannot be typed over, so the list below is the same as
    // before.
    TypeInRow(dialog, 0, "x");
    EXPECT_THAT(Rows(dialog), ElementsAre("Middle|Text|255", "Right|Text|255"));
    Screenshot(dialog, "structure_worksheet");
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, At("Excel v2.1-5.0", "in.xls"), At("Quorvel Database", "OUT")));
  EXPECT_EQ(Stored(request.source).wks_range, "B1:C2");
  // Row 1 of the range holds the names and row 2 the record. The record "d e f" is in row 3,
  // outside the range.
  EXPECT_THAT(RunSetup(), ElementsAre("b|c"));
}

// Its first sheet has a names row over three columns, its second none; "col3_" names C2:C6.
TEST_F(TableStructure, ASheetOrANamedRangeOfARealWorkbookIsRead) {
  SKIP_WITHOUT_SAMPLES();
  std::filesystem::copy_file(SamplesDir() / "excel/named_ranges_2011.xls", home / "ranges.xls");
  script.Window(kDialog, [&](QWidget& dialog) {
    EXPECT_THAT(ItemsOf(dialog, "cmbSheet"), ElementsAre("Named Ranges", "Cross-Sheet"));
    EXPECT_THAT(ItemsOf(dialog, "cmbRangeName"), ElementsAre("", "col1_", "col3_", "row6_"));
    // Where there is a names row the field is called after it, and otherwise after its column
    // letter, as with "A" and "C" below.
    EXPECT_EQ(Rows(dialog).front(), "col1|Numeric|Double");
    Choose(dialog, "cmbSheet", "Cross-Sheet");
    EXPECT_EQ(Rows(dialog).size(), 6u);
    EXPECT_EQ(Rows(dialog).front(), "A|Numeric|Double");
    Choose(dialog, "cmbSheet", "Named Ranges");
    Choose(dialog, "cmbRangeName", "col3_");
    EXPECT_THAT(Rows(dialog), ElementsAre("C|Numeric|Double"));
    Screenshot(dialog, "structure_worksheet_names");
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, At("Excel v2.1-5.0", "ranges.xls"), At("Quorvel Database", "OUT")));
  EXPECT_EQ(Stored(request.source).wks_range_name, "col3_");
  // The five cells C2 to C6 are five records. None of them is used up as a name.
  EXPECT_THAT(RunSetup(), ElementsAre("2", "8", "18", "32", "50"));
}

TEST_F(TableStructure, TheParadoxKeyComesFirstAndFollowsItsFields) {
  script.Window(kDialog, DefinePeople).Window(kDialog, [&](QWidget& dialog) {
    // Cancelling the index window leaves the table dialog open and unsaved, so the next Accept
    // asks for the index again.
    script.Box("primary index").Window("qvAddIndex", [](QWidget& index) {
      Click(index, "cCancel");
    });
    Accept(dialog);
    script.Box("primary index").Window("qvAddIndex", [this](QWidget& index) {
      EXPECT_FALSE(IsEnabled(index, "cDone"));
      for (const char* field : {"CODE", "BORN", "AMOUNT"}) {
        Choose(index, "cFieldList", field);
        Click(index, "cAdd(0)");
      }
      // A double click takes a field out of the index again. BORN and AMOUNT remain, in that
      // order, and they become the first fields of the table.
      DoubleClick(index, "cFields", "+CODE");
      Screenshot(index, "add_index");
      script.Window("HelpViewer", [](QWidget& help) {
        EXPECT_EQ(TextOf(help, "lstTopics"), "Defining a table's fields");
        Press(help, Qt::Key_Escape);
      });
      Press(index, Qt::Key_F1);
      // The help window has to be gone before the next click goes to the index window.
      EXPECT_TRUE(WaitFor([] { return !FindWindow("HelpViewer"); }));
      Click(index, "cDone");
    });
    Accept(dialog);
  });
  ASSERT_TRUE(NewSetup(kExport, people, At("Paradox 4.x", "OUT.DB")));

  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "cmdHelp1"), "&Primary Index");
    // The first row is now BORN, because the key fields have moved to the top.
    TypeInRow(dialog, 0, "Birthday\n");
    // Position 5 would put CODE in front of the others, but the key fields keep the first places.
    // The run below still writes it last.
    TypeInRow(dialog, 2, ">>>5\n");
    TypeInRow(dialog, 1, "> ");
    Choose(dialog, "SSDropDown1", "Currency");
    // A click on the type of another row makes it current, and only a second one opens its list,
    // which would otherwise lie over the rows that the user meant to click next.
    QTableView& grid = Grid(dialog);
    const QModelIndex type = grid.model()->index(0, grid.currentIndex().column());
    const auto list_is_open = [&] {
      const auto* list = dialog.findChild<QComboBox*>("SSDropDown1");
      return list && list->view()->isVisible();
    };
    // The first pass expects the list to stay closed and the second expects it open, with the same
    // click at the same spot.
    for (const bool opens : {false, true}) {
      QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(type).center());
      QApplication::processEvents();
      EXPECT_EQ(list_is_open(), opens);
    }
    // The list lies on its cell and fills it, once the grid has laid out its rows.
    auto* list = dialog.findChild<QComboBox*>("SSDropDown1");
    // The result of the wait is not used: if it runs out, the comparison that follows reports both
    // rectangles.
    WaitFor([&] { return list->geometry() == grid.visualRect(type); });
    EXPECT_EQ(list->geometry(), grid.visualRect(type));
    list->hidePopup();
    Screenshot(dialog, "structure_paradox");
    Accept(dialog);
  });
  ASSERT_TRUE(ModifyTable(desk(), tables(), request.destination.table_id, "", false));
  // The index was built on BORN and now names the field as Birthday. The links made before the
  // change hold too, since the dates still arrive.
  EXPECT_EQ(Stored(request.destination).index_expr, "+[Birthday];+[AMOUNT]");
  EXPECT_EQ(library().FieldsOf(Stored(request.destination))[1].field_type,
            db::FieldType::kCurrency);
  EXPECT_EQ(Stored(request.source).index_expr, "");
  EXPECT_THAT(RunSetup(), ElementsAre("1970-01-31|12.25|007", "2001-12-24|3.75|008"));
}

TEST_F(TableStructure, AQueryIsPutToASourceThatIsNotSavedYet) {
  script.Window(kDialog, [&](QWidget& dialog) {
    Click(dialog, "chkFirstRow");
    // The three handlers are nested because each window is opened from within the one before it.
    // The condition is entered while the library has no saved source to attach it to.
    script.Window("qvConditions", [&](QWidget& rules) {
      script.Window("qvConditions2", [](QWidget& rule) {
        Choose(rule, "Field", "CODE");
        Type(rule, "ComparedTo", "\"008\"");
        Accept(rule);
      });
      Click(rules, "cmdInsert");
      Accept(rules);
    });
    Click(dialog, "cmdFilter");
    // The field is renamed after the condition was set on it, and the condition still picks out
    // record 008.
    TypeInRow(dialog, 0, "Number\n");
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, people, At("Text File", "out.txt")));
  EXPECT_THAT(RunSetup(), ElementsAre(people_records[1]));
  // The condition belongs to the source alone and is not copied to the proposed destination.
  EXPECT_EQ(Stored(request.destination).condition_id, "");
}

TEST_F(TableStructure, CancelLeavesNothingOfANewSetupAndAsksOnlyWhenSomethingIsLost) {
  script.Window(kDialog, DefinePeople).Window(kDialog, [&](QWidget& dialog) {
    // Escape and closing the window ask the same question. After No the dialog is still there to
    // be closed.
    script.Box("Lose any changes", Answer::kNo).Box("Lose any changes", Answer::kYes);
    Press(dialog, Qt::Key_Escape);
    dialog.close();
  });
  EXPECT_FALSE(NewSetup(kExport, people, At("dBase III", "OUT.DBF")));
  // The source had already been accepted when the destination was cancelled, so its table and
  // fields must go as well.
  EXPECT_FALSE(library().FindSetup(request.setup_id));
  EXPECT_THAT(library().TablesOf(request.setup_id), IsEmpty());
  EXPECT_THAT(library().FieldsOf(Side::kSource, request.setup_id), IsEmpty());

  const std::string sample = library().tblSetupHeader.All().at(0).source_table_id;
  // An existing table that was not changed is left without a question, so no box is queued, and
  // the table itself stays.
  script.Window(kDialog, [](QWidget& dialog) { Click(dialog, "cmdCancel"); });
  EXPECT_FALSE(ModifyTable(desk(), tables(), sample, "", false));
  EXPECT_TRUE(library().FindTable(sample));
}

TEST_F(TableStructure, ALayoutThatIsTriedAndCancelledLeavesTheFileDescribedAsItWas) {
  const std::string section =
      "[people.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=\"CODE\" Char Width 3\n";
  home.Write("TEXT.INI", section);
  script.Window(kDialog, [&](QWidget& dialog) {
    Choose(dialog, "cmbFormat", "Tab Delimited");
    Press(dialog, Qt::Key_Tab);
    Choose(dialog, "cmbFormat", "Fixed Length");
    Press(dialog, Qt::Key_Tab);
    // Checked while the dialog is still open, so that a change which Cancel would take back is
    // noticed too.
    EXPECT_EQ(home.Read("TEXT.INI"), section);
    script.Box("Lose any changes", Answer::kYes);
    Click(dialog, "cmdCancel");
  });
  EXPECT_FALSE(NewSetup(kImport, people, At("Quorvel Database", "OUT")));
  EXPECT_EQ(home.Read("TEXT.INI"), section);
}

TEST_F(TableStructure, ADictionaryTableGetsItsAliases) {
  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Dictionary Table Structure - [people.txt]");
    EXPECT_FALSE(IsEnabled(dialog, "cmdFilter"));
    Type(dialog, "txtTableAlias", "Our People");
    TypeInRow(dialog, 0, "Number\n");
    Screenshot(dialog, "structure_dictionary");
    Accept(dialog);
  });
  // A dictionary entry has one table and no transfer, so the dialog is opened directly and not
  // through NewSetup. The name typed in the first cell is saved as the alias of the field.
  request = {.setup_id = "DICT", .transfer = kDictionary, .source = {people, "77", "PEOPLE"}};
  ASSERT_TRUE(TblStructureActivate(desk(), tables(), request));
  EXPECT_EQ(library().FindSetup("DICT").value().setup_name, "QV DATA DICTIONARY");
  EXPECT_EQ(Stored(request.source).table_alias, "Our People");
  EXPECT_EQ(library().FieldsOf(Stored(request.source)).at(0).field_alias, "Number");
}

// The proposal is the least that holds every value of the file, however far down the longest is.
// A value that a smaller size cuts is logged, and the end of the run says how many were.
TEST_F(TableStructure, ProposedSizesHoldTheLongestValuesAndACutIsTold) {
  std::string lines = "ID,NAME\n";
  // The short lines come first and the longest values last, in record 100. They give the sizes 4
  // for "1000" and 27 for the name.
  for (int id = 1; id < 100; ++id) lines += fmt::format("{},Name {}\n", id, id);
  const std::string longest = "Maximiliane von Hohenlohe-S";
  lines += "1000," + longest + "\n";
  const TableChoice source = TextFile("ids.txt", lines);
  script.Window(kDialog, [](QWidget& dialog) {
    Click(dialog, "chkFirstRow");
    EXPECT_THAT(Rows(dialog), ElementsAre("ID|Text|4", "NAME|Text|27"));
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, source, At("Quorvel Database", "PEOPLE")));
  const Texts records = RunSetup();
  ASSERT_EQ(records.size(), 100u);
  EXPECT_EQ(records.back(), "1000|" + longest);
  EXPECT_EQ(TextOf(main_window(), "StatusMsg"), "Completed");

  // The file is known from the first setup and its names row is already switched on. A click here
  // would switch it off.
  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_TRUE(IsChecked(dialog, "chkFirstRow"));
    Accept(dialog);
  });
  script.Window(kDialog, [](QWidget& dialog) {
    // The third cell is the size. With 10 characters "Name 99" still fits, so the last record is
    // the one that is cut, and all 100 are still processed.
    TypeInRow(dialog, 1, ">>10\n");
    Accept(dialog);
  });
  ASSERT_TRUE(NewSetup(kExport, source, At("Quorvel Database", "SHORT")));
  // The run is started directly here because the whole closing message is checked, with its count
  // of exceptions.
  script.Box("Transfer COMPLETE. \r100 records processed.\r1 exception logged in QV.LOG.");
  EXPECT_TRUE(runtime().RunSetup(request.setup_id));
  EXPECT_EQ(TextOf(main_window(), "StatusMsg"), "Completed.  1 exception logged in QV.LOG.");
  EXPECT_THAT(home.Read("QV.LOG"), testing::HasSubstr("String too long"));
}

// Each number gets the dBASE width and decimals that hold its type, and its size is chosen among
// the numeric types.
TEST_F(TableStructure, NumbersExportedToDbaseKeepTheirWidths) {
  // Created under the name that At gives for a Quorvel Database. That source has no dialog of its
  // own, so the one window queued below is the destination's.
  const auto database = desk().services.engine.CreateDatabase(home / "data.mdb");
  database->CreateTable({"NUMS",
                         {{"COUNT", db::FieldType::kLong},
                          {"PRICE", db::FieldType::kCurrency},
                          {"SMALL", db::FieldType::kInteger},
                          {"RATIO", db::FieldType::kDouble},
                          {"WHOLE", db::FieldType::kDouble}}});
  database->Execute({"insert into NUMS values (7, 12.5, -3, 0.25, 1234567890)"});
  script.Window(kDialog, [this](QWidget& dialog) {
    EXPECT_THAT(Rows(dialog), ElementsAre(testing::StartsWith("COUNT|Numeric|Long Integer|"),
                                          testing::StartsWith("PRICE|Numeric|Currency|"),
                                          testing::StartsWith("SMALL|Numeric|Integer|"),
                                          testing::StartsWith("RATIO|Numeric|Double|"),
                                          testing::StartsWith("WHOLE|Numeric|Double|")));
    // The third cell offers the numeric types as sizes, and "l" picks Long Integer. WHOLE then
    // gets the same width as COUNT, 11, where RATIO, still a Double, gets 24.
    TypeInRow(dialog, 4, ">>l");
    EXPECT_THAT(Rows(dialog)[4], testing::StartsWith("WHOLE|Numeric|Long Integer|"));
    // Enter there asks before it saves, and No leaves the choice as it is.
    script.Box("Save changes and exit?", Answer::kNo);
    Press(dialog, Qt::Key_Return);
    EXPECT_THAT(Rows(dialog)[4], testing::StartsWith("WHOLE|Numeric|Long Integer|"));
    Screenshot(dialog, "structure_dbase_numbers");
    Accept(dialog);
  });
  ASSERT_TRUE(NewSetup(kExport, At("Quorvel Database", "NUMS"), At("dBase IV", "NUMS.DBF")));
  RunSetup();
  // The file is read with a separate Python library, so a mistake shared by the program's writing
  // and reading would still show. A width of 11 holds -2147483648, and 6 holds -32768, each with
  // its sign.
  EXPECT_EQ(OutputOf({kPython, "-c",
                      "import sys, dbfread\n"
                      "t = dbfread.DBF(sys.argv[1])\n"
                      "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
                      "for r in t: print(list(r.values()))",
                      home / "NUMS.DBF"}),
            "[('COUNT', 'N', 11, 0), ('PRICE', 'N', 21, 4), ('SMALL', 'N', 6, 0), "
            "('RATIO', 'N', 24, 15), ('WHOLE', 'N', 11, 0)]\n"
            "[7, 12.5, -3, 0.25, 1234567890]\n");
}

// A library made when every number became a Double in a dBASE file is brought up to date as the
// program starts, so that a count is written as the whole number that it is.
TEST_F(TableStructure, AnOlderLibraryExportsNumbersToDbaseWithTheirWidths) {
  // Puts the library into the older state. It takes effect with the second Start, which does the
  // conversion. The database is made after that, with the engine of the program now running.
  MakeXbaseNumbersDoubles(library());
  Start("[RUNWINDOW][NOCONFIRM]");
  const auto database = desk().services.engine.CreateDatabase(home / "data.mdb");
  database->CreateTable({"NUMS", {{"COUNT", db::FieldType::kLong}}});
  database->Execute({"insert into NUMS values (7)"});
  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_THAT(Rows(dialog), ElementsAre(testing::StartsWith("COUNT|Numeric|Long Integer|")));
    Accept(dialog);
  });
  ASSERT_TRUE(NewSetup(kExport, At("Quorvel Database", "NUMS"), At("dBase IV", "NUMS.DBF")));
  RunSetup();
  // A Double would carry decimals and be read as 7.0.
  EXPECT_EQ(DbfRecordsOf(home / "NUMS.DBF"), "{'COUNT': 7}\n");
}

// A line too long to be a record is shown for what it is, and the fields, their sizes and the
// lines after it are all there. (A run stops at it, and says so.)
TEST_F(TableStructure, ALineTooLongToReadHidesNothingBehindIt) {
  // The sixth line has 5 << 20, that is 5,242,880, characters. Two ordinary lines follow it, and
  // the longer one has the 11 characters that Field2 must be sized for.
  const std::string text =
      "1,Ann\n2,Bob\n3,Cy\n4,Di\n5,Ed\n" + std::string(5 << 20, 'x') + "\n6,Maximiliane\n7,Gus\n";
  const TableChoice source = TextFile("long.txt", text);
  script.Window(kDialog, [](QWidget& dialog) {
    EXPECT_THAT(Rows(dialog), ElementsAre("Field1|Text|1", "Field2|Text|11"));
    auto& first_line = Find<QScrollBar>(dialog, "VScroll1");
    // There are 8 lines and the bar counts from 1, so the value 5 puts "5,Ed" at the top with the
    // long line right below it.
    EXPECT_EQ(first_line.maximum(), 8);
    first_line.setValue(5);
    const QTextDocument& shown = *Find<QPlainTextEdit>(dialog, "Text1").document();
    EXPECT_EQ(shown.findBlockByNumber(0).text(), "5,Ed");
    EXPECT_EQ(shown.findBlockByNumber(1).text(), "(This line is too long to be read.)");
    EXPECT_EQ(shown.findBlockByNumber(2).text(), "6,Maximiliane");
    Screenshot(dialog, "structure_long_line");
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, source, At("Quorvel Database", "LONG")));
}

TEST_F(TableStructure, AFileOfTwelveHundredFieldsIsExported) {
  Texts names, values;
  for (int field = 1; field <= 1200; ++field) {
    // The remainder makes N1 to N200 occur twice among the 1200 names. The values are all
    // different, so one that lands in the wrong field shows in the result.
    names.push_back(fmt::format("N{}", field % 1000));
    values.push_back(std::to_string(field));
  }
  const TableChoice wide = TextFile("wide.txt", Join(names, ",") + "\n" + Join(values, ",") + "\n");
  script.Window(kDialog, [](QWidget& dialog) {
    Click(dialog, "chkFirstRow");
    Accept(dialog);
  });
  script.Window(kDialog, Accept);
  ASSERT_TRUE(NewSetup(kExport, wide, At("Text File", "out.txt")));

  script.Window(kDialog, [](QWidget& dialog) {
    // A field deleted from the destination is gone from the output, unlike a column of a delimited
    // source, which keeps its place. The expected record is therefore the values without the
    // first.
    TypeInRow(dialog, 0, "");
    Press(dialog, Qt::Key_Delete, Qt::ControlModifier);
    Accept(dialog);
  });
  ASSERT_TRUE(ModifyTable(desk(), tables(), request.destination.table_id, "", false));
  values.erase(values.begin());
  EXPECT_THAT(RunSetup(), ElementsAre(Join(values, "|")));
}

}  // namespace
}  // namespace qv::test
