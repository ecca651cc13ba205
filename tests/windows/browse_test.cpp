// The browse windows, driven with keys and clicks.

#include "main/dialogs/browse.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "platform/system/file.h"
#include "platform/worksheets/conversion.h"
#include "tests/support/command.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::string>;

// The reference belongs to the window and is good only as long as that is open.
QTableView& Grid(QWidget& window) { return Find<QTableView>(window, "SSDataGrid1"); }

// These are the model's columns from left to right, so a field that the browse leaves out is
// missing here too.
Texts Captions(QWidget& window) {
  const QAbstractItemModel& model = *Grid(window).model();
  Texts captions;
  for (int column = 0; column < model.columnCount(); ++column) {
    captions.push_back(ui::FromQt(model.headerData(column, Qt::Horizontal).toString()));
  }
  return captions;
}

// The texts come from the model as it displays them, including rows that are scrolled out of
// sight. In a window that may add records the blank row for a new one is the last, as "". A long
// file is read bit by bit, so a test that needs its end has to wait for it.
Texts Cells(QWidget& window, int column) {
  // Work still queued, such as rows just read, is let through before the model is asked.
  QApplication::processEvents();
  const QAbstractItemModel& model = *Grid(window).model();
  Texts cells;
  for (int row = 0; row < model.rowCount(); ++row) {
    cells.push_back(ui::FromQt(model.index(row, column).data().toString()));
  }
  return cells;
}

// A real click in the middle of the cell, which must be scrolled into view. visualRect counts from
// the viewport's corner, so the click goes to the viewport and not to the grid.
void ClickCell(QWidget& window, int row, int column, Qt::KeyboardModifiers modifiers = {}) {
  QTableView& grid = Grid(window);
  grid.setFocus();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers,
                    grid.visualRect(grid.model()->index(row, column)).center());
  QApplication::processEvents();
}

// "\t" is Tab, "\r" Enter and "\x1b" Escape.
void Keys(QWidget& window, std::string_view keys) {
  for (const char key : keys) {
    // The focus is looked up anew for each key, because a key can open or close the editor within
    // a cell and so move it.
    QTest::keyClick(window.focusWidget(), key);
    QApplication::processEvents();
  }
}

// Tests open a browse on a table, drive it with keys and clicks, and compare what the grid shows
// with what the database holds. Message boxes and modal windows must be announced to `script`
// before the action that brings them.
class Browse : public testing::Test, public ProgramFixture {
 protected:
  void SetUp() override {
    Start("[RUNWINDOW]");
    // The table is made through the program's own engine, once Start has set it up. The browse
    // windows then find two records, with Id as the key.
    const auto database = desk().services.engine.CreateDatabase(home / "data.mdb");
    database->CreateTable({"People", fields, {{"PrimaryKey", {{"Id"}}, true, true}}});
    database->Execute({"insert into People (Id, Name) values (1, 'Ada')"});
    database->Execute({"insert into People (Id, Name) values (2, 'Bo')"});
  }

  TableRow People() { return DatabaseTable(home / "data.mdb", "People"); }

  // In this mode BrowseIt returns while the window is still open, so the test can go on with it.
  // The letters of `rights` allow adding (A), editing (E) and deleting (D); an empty text allows
  // none of them.
  QWidget& Open(const TableRow& table, const std::string& rights) {
    BrowseIt(desk(), tables(), {.table = table, .mode = BrowseMode::kDesign, .rights = rights});
    return Opened();
  }

  // Returns the window only when it is active, since keys depend on the focus, and with the
  // current cell in the first column. A missing window throws, so that the test ends here and not
  // on a null pointer.
  QWidget& Opened() {
    QWidget* window = FindWindow("qvBrowse");
    if (!window) throw std::runtime_error("No browse window has opened.");
    AwaitActive(*window);
    Press(*window, "SSDataGrid1", Qt::Key_Home);
    return *window;
  }

  // The database is opened anew, so this shows what has been stored and not what is still being
  // typed in a window. A record becomes its Id and Name, as in "1 Ada".
  Texts Stored() {
    const auto database = desk().services.engine.OpenDatabase({home / "data.mdb"});
    Texts records;
    for (auto table = database->OpenTable("People"); table->HasRecord(); table->MoveNext()) {
      records.push_back(table->Get(0).ToText() + " " + table->Get(1).ToText());
    }
    return records;
  }

  // The five characters of Name are a limit that tests use: "Adele" just fits, and "Adelheid" with
  // eight is refused.
  const std::vector<db::FieldDef> fields = {{"Id", db::FieldType::kLong},
                                            {"Name", db::FieldType::kText, 5}};
  // Declared last, it is destroyed first, so steps that are left over are reported while the
  // program's fixture still stands.
  Script script;
};

TEST_F(Browse, RecordsAreAddedEditedAndDeletedByKeyboard) {
  QWidget& window = Open(People(), "AED");
  EXPECT_EQ(TextOf(window, "lblKeys"), "Ins adds, F2 or typing edits, Del deletes");
  // Tab goes from Id to Name, typing replaces the old text, and Enter stores the record.
  Keys(window, "\tAnn\r");
  EXPECT_THAT(Stored(), ElementsAre("1 Ann", "2 Bo"));

  Press(window, Qt::Key_Insert);
  // Tab from the last column goes on to the next new row, so one string of keys enters two
  // records. The second is still under way when the caption says "Record #4".
  Keys(window, "3\tCy\t4\tDi");
  EXPECT_EQ(TextOf(window, "SSHData1"), "Record #4");
  Screenshot(window, "browse_table");
  ClickCell(window, 1, 0);
  // The first Del is answered with No and must delete nothing; the second then asks about the same
  // record again.
  script.Box("Delete record #2?", Answer::kNo).Box("Delete record #2?", Answer::kYes);
  Press(window, Qt::Key_Delete);
  Press(window, Qt::Key_Delete);
  EXPECT_THAT(Cells(window, 1), ElementsAre("Ann", "Cy", "Di", ""));
  // The end is the last record; the blank row for a new one is a step further.
  Press(window, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(TextOf(window, "SSHData1"), "Record #3");
  Press(window, Qt::Key_Home, Qt::ControlModifier);
  Press(window, Qt::Key_Down);

  // The current cell is the Id of the second record, Cy. Its new key 30 is confirmed by no Enter,
  // so closing the window has to store it.
  Keys(window, "30");
  window.close();
  EXPECT_THAT(Stored(), testing::UnorderedElementsAre("1 Ann", "30 Cy", "4 Di"));
}

TEST_F(Browse, ARefusedRecordKeepsWhatWasTyped) {
  QWidget& window = Open(People(), "AED");
  // Both values are wrong: the key 2 belongs to Bo, and the name is three characters too long.
  // Nothing is refused until the click on another row tries to store the record.
  Keys(window, "2\tAdelheid");
  script.Box("Correct the record");
  ClickCell(window, 1, 0);
  // The refused record keeps the current cell, so the click has not moved to the second row.
  EXPECT_EQ(Grid(window).currentIndex(), Grid(window).model()->index(0, 1));
  EXPECT_THAT(Cells(window, 1), ElementsAre("Adelheid", "Bo", ""));

  script.Box("Correct the record");  // now for its key
  Keys(window, "Adele\r");
  // The box must have come before more steps are added, or it could be taken for the one that
  // closing brings.
  ASSERT_TRUE(WaitFor([&] { return script.done(); }));
  // Closing tries to store the record once more, and after the refusal asks whether to give it up.
  // With No the window stays open with the typed text in it.
  script.Box("Correct the record").Box("lose its changes?", Answer::kNo);
  window.close();
  EXPECT_THAT(Cells(window, 1), ElementsAre("Adele", "Bo", ""));
  EXPECT_THAT(Stored(), ElementsAre("1 Ada", "2 Bo"));

  // A click within the same record does not try to store it, so no box is expected. Escape then
  // takes back the whole record, the key 2 included.
  ClickCell(window, 0, 0);
  Keys(window, "\x1b");
  EXPECT_THAT(Cells(window, 0), ElementsAre("1", "2", ""));
}

TEST_F(Browse, EscapeUndoesAnEditFirstAndThenClosesTheWindow) {
  QWidget& window = Open(People(), "AED");
  // The cell's editor is still open here, so the first Escape only closes that.
  Keys(window, "\tAnn\x1b");
  ASSERT_EQ(FindWindow("qvBrowse"), &window) << "the cell's edit is undone";
  EXPECT_THAT(Cells(window, 1), ElementsAre("Ada", "Bo", ""));

  Keys(window, "Ann");
  // Going to another cell of the record ends the edit of the cell but stores nothing. The next
  // Escape therefore has the record's changes to undo, and only the one after it closes the
  // window.
  ClickCell(window, 0, 0);
  Keys(window, "\x1b");
  ASSERT_EQ(FindWindow("qvBrowse"), &window) << "the record's changes are undone";
  EXPECT_THAT(Cells(window, 1), ElementsAre("Ada", "Bo", ""));

  Keys(window, "\x1b");
  EXPECT_EQ(FindWindow("qvBrowse"), nullptr);
  EXPECT_THAT(Stored(), ElementsAre("1 Ada", "2 Bo"));
}

TEST_F(Browse, AnAmountShowsItsDecimalsAndIsEditedAsStored) {
  const std::string caption = "Price of one item as the catalogue of the season lists it";
  const auto database = desk().services.engine.OpenDatabase({home / "data.mdb"});
  database->CreateTable(
      {"Prices", {{"Item", db::FieldType::kText, 5}, {caption, db::FieldType::kCurrency}}});
  for (const char* price : {"1300", "318.4", "0.125", "-2.5", "318.4567", "null"}) {
    database->Execute({fmt::format("insert into Prices values ('x', {})", price)});
  }
  QWidget& window = Open(DatabaseTable(home / "data.mdb", "Prices"), "E");
  // Two decimals are shown, with a half rounded away from zero: 0.125 becomes 0.13. The last text
  // is the null and not a row for a new record, as the right to add is missing.
  EXPECT_THAT(Cells(window, 1), ElementsAre("1300.00", "318.40", "0.13", "-2.50", "318.46", ""));
  Screenshot(window, "browse_amounts");

  ClickCell(window, 4, 1);
  Press(window, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(window.focusWidget());
  ASSERT_TRUE(editor);
  // The editor gets the stored value with its four decimals. Were it given the 318.46 of the
  // display, the Enter below could store the rounded amount.
  EXPECT_EQ(editor->text(), "318.4567");
  Keys(window, "\r");
  window.close();
  const auto prices = database->OpenTable("Prices");
  // Rows count from zero, so 4 is the fifth price, 318.4567.
  ASSERT_TRUE(prices->MoveToRow(4));
  EXPECT_EQ(prices->Get(1).ToText(), "318.4567");
}

TEST_F(Browse, AColumnIsAsWideAsTheFirstRowsNeed) {
  const std::string value = "A value that is far longer than its caption";
  const auto database = desk().services.engine.OpenDatabase({home / "data.mdb"});
  database->CreateTable({"Notes", {{"Note", db::FieldType::kText, 60}}});
  database->Execute({"insert into Notes values (?)", {value}});
  QWidget& window = Open(DatabaseTable(home / "data.mdb", "Notes"), "E");
  const QTableView& grid = Grid(window);
  // The value is longer than the caption, so a width taken from the caption alone would fall
  // short.
  EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(ui::ToQt(value)));
}

// The columns widen to their values once the first rows are read, and bring a scroll bar, after
// Ctrl+End has already scrolled to the last row.
TEST_F(Browse, TheLastRowIsWholeAboveTheScrollBar) {
  std::string lines;
  for (int row = 1; row <= 3000; ++row) {
    for (const int column : {0, 1, 2}) {
      lines += fmt::format("{}a longer value {} of row {}", column ? "," : "", column, row);
    }
    lines += "\n";
  }
  QWidget& window = Open(TextTable(home.Write("in/wide.txt", lines)), "");
  const QTableView& grid = Grid(window);
  Press(window, Qt::Key_End, Qt::ControlModifier);
  // The last row can be checked only when the file has been read to its end.
  ASSERT_TRUE(WaitFor([&] { return Cells(window, 0).back() == "a longer value 0 of row 3000"; }));
  QApplication::processEvents();
  // Without a scroll bar there is nothing that could cover the row, and the check below would
  // prove nothing.
  ASSERT_TRUE(grid.horizontalScrollBar()->isVisible());
  // Both rectangles count from the viewport's corner, and the viewport ends above the scroll bar.
  // A row that the bar cuts off thus reaches beyond the viewport's bottom.
  const QRect last = grid.visualRect(grid.currentIndex());
  EXPECT_TRUE(grid.viewport()->rect().contains(last))
      << "row " << last.top() << " to " << last.bottom() << ", column " << last.left() << " to "
      << last.right() << ", in a view of " << grid.viewport()->width() << "x"
      << grid.viewport()->height();
  Screenshot(window, "browse_wide");
  window.close();
}

TEST_F(Browse, NothingIsChangedWithoutTheRightOrInAFile) {
  std::string lines = "Id,Name\n";
  for (int n = 1; n <= 3000; ++n) lines += std::to_string(n) + ",Ada\n";
  const TableRow file = TextTable(home.Write("in/people.txt", lines));

  // A table without any rights and a text file with all of them must behave alike. No step is
  // scripted, so a question about deleting would fail the test.
  for (const auto& [table, rights, last] : {std::tuple(People(), "", "2"), {file, "AED", "3000"}}) {
    QWidget& window = Open(table, rights);
    Press(window, Qt::Key_Insert);
    Press(window, Qt::Key_Delete);
    Keys(window, "9\r");
    Press(window, Qt::Key_End, Qt::ControlModifier);
    // The last cell is that of the last record, which also shows that there is no blank row for a
    // new one.
    EXPECT_TRUE(WaitFor([&, last = last] { return Cells(window, 0).back() == last; }));
    Screenshot(window, "browse_read_only");
    window.close();
  }
  EXPECT_THAT(Stored(), ElementsAre("1 Ada", "2 Bo"));
  // The listing shows that no TEXT.INI was put beside the file just to look at it.
  EXPECT_THAT(ListFiles(home / "in"), ElementsAre("people.txt"));
  EXPECT_EQ(home.Read("in/people.txt"), lines);
}

TEST_F(Browse, ASetupsTableHasItsAliasesAndItsQueryWhenWanted) {
  for (const TableRow& row : {People(), TextTable(home.Write("p.txt", "Id,Name\n1,Ada\n2,Bo\n"))}) {
    SetupBuilder setup(library(), "OF " + row.real_name);
    TableRow table = setup.AddSource(row, fields);
    table.condition_id = setup.AddCondition(table, "Id", ">", "1");
    // The browse is given only the table's id and reads the rest from the library, so the
    // condition has to be saved there.
    TestRows(library()).tblTables.Save(table);
    setup.Format(table, "Id", [](FieldRow& field) { field.include = false; });
    setup.Format(table, "Name", [](FieldRow& field) { field.field_alias = "Called"; });
    // Taken after the setup is built, so that a difference at the end can come only from the
    // browses.
    const std::vector<std::string> files = ListFiles(home.path());

    for (const Answer answer : {Answer::kYes, Answer::kNo}) {
      script.Box("Execute query now?", answer).Window("qvBrowse2", [&](QWidget& dialog) {
        EXPECT_THAT(Captions(dialog), ElementsAre("Called"));
        // The condition is Id > 1. With the query Ada is left out and Bo comes first; without it
        // Ada does.
        EXPECT_EQ(Cells(dialog, 0).front(), answer == Answer::kYes ? "Bo" : "Ada");
        Screenshot(dialog, "browse_dialog");
        Press(dialog, Qt::Key_Escape);
      });
      BrowseSetupTable(desk(), tables(), table.table_id, BrowseMode::kTable);
    }
    // No window is scripted after Cancel, so one that opened would fail the test.
    script.Box("Execute query now?", Answer::kCancel);
    BrowseSetupTable(desk(), tables(), table.table_id, BrowseMode::kTable);
    EXPECT_EQ(ListFiles(home.path()), files) << "nothing is described for a browse";
  }
}

TEST_F(Browse, WhatCannotBeShownIsTold) {
  TableRow supplied = People();
  supplied.manual_update = true;
  // Linux lets this file be written but not read, even by root, whom the permissions of an
  // ordinary file would not stop.
  std::filesystem::create_symlink("/proc/sys/vm/drop_caches", home / "unreadable.txt");
  const std::pair<BrowseRequest, std::string> cases[] = {
      {{TextTable(home / "gone.txt")}, "File does not exist."},
      {{TextTable(home / "unreadable.txt")}, "Unable to read this file."},
      {{TextTable(home.Write("empty.txt", "")), {{.field_name = "[A]"}}}, "holds no records"},
      {{DatabaseTable(home / "gone.mdb", "People")}, "Database not found: "},
      {{DatabaseTable(home / "data.mdb", "Gone")}, "GONE\r Table not found."},
      {{DatabaseTable(home / "gone", "People", "DBASE III;")}, "isn't a valid path."},
      {{DatabaseTable(Path(home.Write("bad.dbf", std::string(99, 'x'))).Parent().text(), "bad",
                      "DBASE III;")},
       "incorrect file type"},
      {{People(), {{.field_name = "[Gone]", .include = true}}}, "not in expected format."},
      {{supplied}, "TRANSFERDATAREQUEST"},
  };
  for (const auto& [request, notice] : cases) {
    script.Box(notice);
    BrowseIt(desk(), tables(), request);
    // A step left over would be met by the next case's box, so the loop stops at the first notice
    // that does not come.
    ASSERT_TRUE(script.done()) << notice;
  }
  // Looking for a table in a missing database must not create the file.
  EXPECT_FALSE(IsFile(home / "gone.mdb"));
}

TEST_F(Browse, AnOpenWindowLetsARunReplaceItsTableAndThenShowsTheNewRecords) {
  SetupBuilder setup(library(), "REPLACE", "E");
  const TableRow from = setup.AddSource(TextTable(home.Write("p.txt", "Id,Name\n7,Eve\n")), fields);
  const TableRow to = setup.AddDestination(People(), fields);
  setup.LinkSameNames(from, to);
  setup.Relate(from, to, "O");
  QWidget& destination = Open(to, "");
  // Open looks for a window named "qvBrowse". With the first one renamed, it finds the second.
  destination.setObjectName("destination");
  TableRow same_table = People();
  // The second window shows the same table under an alias that differs from the one in the setup.
  same_table.table_alias = "Under another name";
  QWidget& window = Open(same_table, "AED");

  script.Box("Overwrite table now?", Answer::kYes).Box("Transfer COMPLETE.");
  runtime().ProcessCommandline("[RUN(REPLACE)]");
  ASSERT_THAT(Stored(), ElementsAre("7 Eve"));
  // The run has closed the window on its destination, so `destination` must not be used from here
  // on.
  EXPECT_EQ(FindWindow("destination"), nullptr);
  Press(window, "SSDataGrid1", Qt::Key_Home);
  // The other window stays open and reads the table again. The empty text is its row for a new
  // record.
  EXPECT_TRUE(WaitFor([&] { return Cells(window, 1) == Texts{"Eve", ""}; }));
}

TEST_F(Browse, ARangeIsPickedFromTheWholeSheet) {
  wks::Output sheet = wks::Output::qv_initUserdict(wks::FileType::kExcel);
  sheet.qv_AddUserVar({.name = "TITLE", .type = wks::VarType::kText, .width = 9});
  sheet.qv_AddUserVar({.name = "NOTE", .type = wks::VarType::kText, .width = 9});
  sheet.QV_OpenOutFile(home / "book.xls");
  // With the row of names that the writer puts first, the sheet has five rows: TITLE, Name, Ada,
  // Bo and Total.
  for (const char* text : {"Name", "Ada", "Bo", "Total"}) {
    for (const int column : {0, 1}) EXPECT_FALSE(sheet.qv_SetVarAnyFromStr(column, text));
    sheet.qv_WriteRecord();
  }
  sheet.qv_closefiles();
  const std::string book = home.Read("book.xls");
  const std::vector<std::string> files = ListFiles(home.path());
  BrowseRequest request{.table = DatabaseTable(home.path(), "book.xls", "EXT;EXCEL"),
                        .mode = BrowseMode::kTableScreen,
                        .pick_range = true};

  script.Window("qvBrowse2", [&](QWidget& dialog) {
    EXPECT_FALSE(IsEnabled(dialog, "cmdOK"));
    // The first row is one to pick, not the names of the columns.
    EXPECT_THAT(Captions(dialog), ElementsAre("A", "B"));
    // A click selects one row, the sheet's second, and a range needs at least two. The box leaves
    // the dialog open for another try.
    ClickCell(dialog, 1, 1);
    script.Box("You must select two or more rows");
    Click(dialog, "cmdOK");
    Press(dialog, "SSDataGrid1", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Grid(dialog).selectionModel()->selectedRows().size(), 4u);
    // The click with Shift keeps the row first clicked as the start and moves only the end, so
    // four selected rows become three. Rows 1 to 3 of the grid, counted from zero, are rows 2 to 4
    // of the sheet.
    ClickCell(dialog, 3, 0, Qt::ShiftModifier);
    Screenshot(dialog, "browse_pick");
    Click(dialog, "cmdOK");
  });
  request.table.wks_range = BrowseIt(desk(), tables(), request).value_or("");
  EXPECT_EQ(request.table.wks_range, "A2:C4");

  script.Window("qvBrowse2", [&](QWidget& dialog) {
    // Row 2 of the sheet, the first of the range, now gives the column names, so "Name" is no
    // longer among the cells.
    EXPECT_THAT(Cells(dialog, 0), ElementsAre("Ada", "Bo"));
    EXPECT_EQ(TextOf(dialog, "cmdOK"), "&Show All");
    Screenshot(dialog, "browse_range");
    Click(dialog, "cmdOK");
    EXPECT_THAT(Cells(dialog, 0), ElementsAre("TITLE", "Name", "Ada", "Bo", "Total"));
    Click(dialog, "cmdCancel");
  });
  EXPECT_EQ(BrowseIt(desk(), tables(), request), std::nullopt);

  // Rows of a sheet count from 1, so this range is refused with a box. The window still opens, but
  // without a range, and the button has its plain caption again.
  request.table.wks_range = "A0:C4";
  script.Box("Invalid worksheet range").Window("qvBrowse2", [&](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "cmdOK"), "OK");
    dialog.close();
  });
  EXPECT_EQ(BrowseIt(desk(), tables(), request), std::nullopt);
  // Picking and showing ranges must leave the workbook as it was and put no file beside it.
  EXPECT_EQ(home.Read("book.xls"), book);
  EXPECT_EQ(ListFiles(home.path()), files);
}

// 4754.94 / 10 is the double below 475.494, which a worksheet program shows as 475.494. A whole
// number keeps all its digits.
TEST_F(Browse, AWorksheetNumberIsShownAsTheWorksheetShowsIt) {
  const struct {
    wks::FileType type;
    const char* file;
    const char* connect;
  } kBooks[] = {{wks::FileType::kExcel, "sums.xls", "EXT;EXCEL"},
                {wks::FileType::kLotus, "sums.wk1", "EXT;LOTUS"}};
  for (const auto& book : kBooks) {
    SCOPED_TRACE(book.file);
    wks::Output sheet = wks::Output::qv_initUserdict(book.type);
    sheet.qv_AddUserVar({.name = "AMOUNT", .type = wks::VarType::kNumeric, .width = 12});
    sheet.QV_OpenOutFile(home / book.file);
    for (const double amount : {475.494, 4754.94 / 10, 1234567890123456.0}) {
      EXPECT_FALSE(sheet.qv_SetVarAnyFromStr(0, Value(amount)));
      sheet.qv_WriteRecord();
    }
    sheet.qv_closefiles();
    BrowseRequest request{.table = DatabaseTable(home.path(), book.file, book.connect),
                          .mode = BrowseMode::kTableScreen};

    // As numbers, and while a range is picked, as the texts of a column that holds its name too.
    script.Window("qvBrowse2", [&](QWidget& dialog) {
      // The value listed twice needs two cells that match, so both amounts must be shown in the
      // short form. Other rows of the sheet are allowed for.
      EXPECT_THAT(Cells(dialog, 0),
                  testing::IsSupersetOf({"475.494", "475.494", "1234567890123456"}));
      EXPECT_THAT(Cells(dialog, 0), testing::Not(testing::Contains("475.49399999999997")));
      dialog.close();
    });
    BrowseIt(desk(), tables(), request);
    // While a range is picked the row of names is a row like the others, so AMOUNT stands among
    // the cells.
    request.pick_range = true;
    script.Window("qvBrowse2", [&](QWidget& dialog) {
      EXPECT_THAT(Cells(dialog, 0),
                  testing::IsSupersetOf({"AMOUNT", "475.494", "475.494", "1234567890123456"}));
      dialog.close();
    });
    BrowseIt(desk(), tables(), request);
  }
}

TEST_F(Browse, TheLookUpListsAreEditedAndLetTheLibraryBeCompacted) {
  const std::pair<LookupTable, std::string> additions[] = {
      {LookupTable::kStates, "Ontario\tON"},
      {LookupTable::kUserFunctions, "Twice()\t1"},
      {LookupTable::kNamePrefixes, "Herr"},
      {LookupTable::kNameSuffixes, "MdB"},
      {LookupTable::kLastNamePrefixes, "Zur"}};
  for (const auto& [table, keys] : additions) {
    BrowseLookupTable(desk(), tables(), runtime().run(), table);
    QWidget& window = Opened();
    Press(window, Qt::Key_Insert);
    Keys(window, keys + "\r");
    // The first column holds what was typed before the tab. An entry without a tab is compared
    // whole, as find then gives npos.
    EXPECT_THAT(Cells(window, 0), testing::Contains(keys.substr(0, keys.find('\t'))));
    Screenshot(window, "browse_" + Captions(window).front());
    window.close();
  }
  EXPECT_EQ(library().tblState.Get({{&StateRow::state_code, "ON"}}).name, "Ontario");

  BrowseLookupTable(desk(), tables(), runtime().run(), LookupTable::kInstalledDrivers);
  QWidget& window = Opened();
  Screenshot(window, "browse_drivers");
  const Texts drivers = Cells(window, 0);
  // The driver's row is looked up by name, so the test does not depend on the order of the list.
  ClickCell(window, std::ranges::find(drivers, "dBase IV") - drivers.begin(), 0);
  // Tab goes to the column that says whether the driver is installed, and the space switches it
  // off.
  Keys(window, "\t ");
  // The change has not been confirmed with Enter, so closing the forms has to store it. With the
  // windows gone, nothing of theirs may keep the library from being compacted.
  desk().CloseAllForms();
  EXPECT_EQ(std::ranges::count(library().gDrivers, "dBase IV", &DriverRow::driver_name), 0);
  EXPECT_NO_THROW(library().Compact());
}

// The window changes a list through the library, so that the file holds the entry for any reader
// and the next run takes names apart with it.
TEST_F(Browse, AnEntryTypedIntoALookUpListIsInTheLibraryFileAndTheNextRunUsesIt) {
  SetupBuilder setup(library(), "NAMES");
  const std::vector<db::FieldDef> names = {{"Name", db::FieldType::kText, 30}};
  const TableRow from =
      setup.AddSource(TextTable(home.Write("in.txt", "Name\nLudwig zur Linde\n")), names);
  // The output file exists from the start, though empty, so the first run asks about overwriting
  // just as the second does.
  const TableRow to = setup.AddDestination(TextTable(home.Write("out.txt", "")), names);
  setup.LinkSameNames(from, to);
  setup.Relate(from, to, "O");
  setup.Format(from, "Name", [](FieldRow& name) { name.special_function = "PARSELASTNAME()"; });
  const auto last_name = [&] {
    script.Box("Overwrite file now?", Answer::kYes).Box("Transfer COMPLETE.");
    runtime().ProcessCommandline("[RUN(NAMES)]");
    EXPECT_TRUE(script.done());
    return ReadFile(home / "out.txt");
  };
  // "zur" is not yet known as a prefix, so only the last word counts as the last name.
  EXPECT_EQ(last_name(), "\"NAME\"\r\n\"Linde\"\r\n");

  BrowseLookupTable(desk(), tables(), runtime().run(), LookupTable::kLastNamePrefixes);
  QWidget& window = Opened();
  Press(window, Qt::Key_Insert);
  Keys(window, "Zur\r");
  window.close();
  // A separate client reads the file, so an entry that the program merely kept in memory would not
  // be found.
  EXPECT_EQ(OutputOf({"sqlite3", library().gLibraryFile.text(),
                      "select LastNamePrefix from qvLastNamePrefix where LastNamePrefix = 'Zur'"}),
            "Zur\n");
  // The entry "Zur" matches "zur" in spite of its capital, and the output keeps the spelling of
  // the source.
  EXPECT_EQ(last_name(), "\"NAME\"\r\n\"zur Linde\"\r\n");
}

// A driver is known by its name to its data types and to the file types of the tables.
TEST_F(Browse, OfADriverOnlyWhetherItIsInstalledCanBeChanged) {
  BrowseLookupTable(desk(), tables(), runtime().run(), LookupTable::kInstalledDrivers);
  QWidget& window = Opened();
  EXPECT_EQ(TextOf(window, "lblKeys"), "F2 or typing edits");
  const Texts drivers = Cells(window, 0);
  ClickCell(window, std::ranges::find(drivers, "dBase IV") - drivers.begin(), 0);
  // Typing over the name and opening it with F2 are both tried, and neither may change it.
  Keys(window, "Renamed\r");
  Press(window, Qt::Key_F2);
  Keys(window, "x\r");
  EXPECT_THAT(Cells(window, 0), testing::Contains("dBase IV"));
  window.close();
  // The file is asked as well, since a grid that shows the old name does not prove that nothing
  // was written.
  EXPECT_EQ(OutputOf({"sqlite3", library().gLibraryFile.text(),
                      "select drivername from qvDrivers where drivername = 'dBase IV'"}),
            "dBase IV\n");
}

// A setup may read a table of the library's file, but only the library writes its tables.
TEST_F(Browse, ATableInTheLibrarysFileIsShownOnly) {
  // The whole table is joined into one text, so a record added, changed or deleted would show in
  // the comparison.
  const auto states = [&] {
    return OutputOf({"sqlite3", library().gLibraryFile.text(),
                     "select group_concat(State_code || Name) from qvState"});
  };
  const std::string before = states();
  // All rights are asked for, yet the window says "Read only". No question about deleting is
  // scripted, so one that came would fail the test.
  QWidget& window = Open(DatabaseTable(library().gLibraryFile.text(), "qvState"), "AED");
  EXPECT_EQ(TextOf(window, "lblKeys"), "Read only");
  Keys(window, "XX\r");
  Press(window, Qt::Key_Insert);
  Keys(window, "YY\tYonder\r");
  Press(window, Qt::Key_Delete);
  window.close();
  EXPECT_EQ(states(), before);
}

}  // namespace
}  // namespace qv::test
