// A setup's life in the editor, from New Setup to its deletion, by mouse and by keyboard alone.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "main/library/rows.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/program/pick_table.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Texts = std::vector<std::string>;
using enum db::FieldType;

// Quotes, an apostrophe and letters beyond ASCII, which the library must keep as they are.
constexpr char kSavedName[] = "Kunden's \"Ärger\"";
// The notice after Save As shows this name in capitals, so both tests expect 'KUNDEN KOPIERT'
// there. The library keeps it as typed, and Only() and the list of setups look for this exact
// spelling.
constexpr char kCopyName[] = "Kunden kopiert";

// Opens a menu of the menu bar by its accelerator, and chooses an item by its own.
void Menu(QWidget& main, Qt::Key menu, Qt::Key item) {
  // Alt and the letter go to the main window. The item's letter has to go to the popup instead, so
  // the popup must exist before the second key is sent.
  Press(main, menu, Qt::AltModifier);
  if (!WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
    throw std::runtime_error("the menu does not open");
  }
  QTest::keyClick(QApplication::activePopupWidget(), item);
}

// A button's accelerator. The button shows itself pressed for a moment before it acts.
void Accelerate(QWidget& window, Qt::Key key) {
  // Qt's key codes for letters are the capital letters themselves, so Key_L gives "&L". The
  // comparison below ignores case and finds "&l" as well.
  const QString mnemonic = QString("&") + QChar(key);
  QAbstractButton* pressed = nullptr;
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // Buttons that are hidden, such as those on a tab page that is not shown, do not count, since
    // their accelerators would not act.
    if (button->isVisible() && button->text().contains(mnemonic, Qt::CaseInsensitive)) {
      pressed = button;
    }
  }
  // Without a button the key press would do nothing, and the test would fail much later for a
  // reason hard to see.
  if (!pressed) throw std::runtime_error("no button answers to Alt+" + std::string(1, char(key)));
  Press(window, key, Qt::AltModifier);
  // The button's action may close its window and delete the button. The QPointer turns null in
  // that case and ends the wait, where a plain pointer would dangle.
  WaitFor([pressed = QPointer(pressed)] { return !pressed || !pressed->isDown(); });
}

// Each test gets a running program, a text file of two people and a database to import them into.
// Answers to dialogs are queued in the script first, and the click or key that opens the dialogs
// follows, because the next line of the test already expects them to be answered and gone. Windows
// that stay open, such as the Field Mapping window, are found with FindWindow() and driven
// directly.
class Journey : public testing::Test, public ProgramFixture {
 protected:
  Journey() {
    Start();
    // CODE and AMOUNT have namesakes in CUSTOMERS, while REMARK has none. Linking by name
    // therefore makes two links, and the third, to NOTE, is left for the tests to make by hand.
    home.Write("people.txt", "CODE,AMOUNT,REMARK\n007,12.25,first\n008,3.75,second\n");
    const auto shop = desk().services.engine.CreateDatabase(home / "shop.mdb");
    // The keyboard test merges through the index BYCODE and expects its one field, CODE, to appear
    // in the dialog.
    shop->CreateTable({"CUSTOMERS",
                       {{"CODE", kText, 10}, {"AMOUNT", kDouble}, {"NOTE", kText, 20}},
                       {{"BYCODE", {{"CODE"}}}}});
    // RATES shares the field CODE with the people, so that it can be related to them as a look-up
    // table.
    shop->CreateTable({"RATES", {{"CODE", kText, 10}, {"RATE", kDouble}}});
  }

  // The reference holds as long as the window is open. After the setup is closed and opened again,
  // call this anew.
  QWidget& Mapping() {
    QWidget* window = FindWindow("qvSetup");
    if (!window) throw std::runtime_error("no Field Mapping window");
    return *window;
  }

  // The data dictionary has its row in the same table as the setups, under kDictionaryId. It is
  // taken out here so that the tests see real setups.
  std::vector<SetupRow> Saved() {
    std::vector<SetupRow> setups = library().tblSetupHeader.All();
    std::erase_if(setups, [](const SetupRow& setup) { return setup.setup_id == kDictionaryId; });
    return setups;
  }

  // The result points into setups_, which the next call fills anew. Use it at once or copy the
  // row, as ByMouse does with saved_copy.
  const SetupRow& Only(std::string_view name) {
    for (const SetupRow& setup : setups_ = Saved()) {
      if (setup.setup_name == name) return setup;
    }
    throw std::runtime_error("no setup " + std::string(name));
  }

  // As "source field --> destination field".
  Texts LinksOf(const std::string& setup_id) {
    Texts links;
    for (const FieldRow& field :
         library().tblSourceDetail.Where({{&FieldRow::setup_id, setup_id}})) {
      // A field without a link is passed over, so REMARK is missing from the result until it is
      // linked. The names come as the library stores them, in capitals, whereas the window shows
      // "Amount".
      if (field.IsLinked()) links.push_back(field.field_alias + " --> " + field.linked_field_alias);
    }
    return links;
  }

  // The values are matched to the fields by position: {"007", 1.0, "old"} fills CODE, AMOUNT and
  // NOTE in that order.
  void AddCustomer(const std::vector<Value>& record) {
    const auto shop = desk().services.engine.OpenDatabase({.name = home / "shop.mdb"});
    const auto table = shop->OpenTable("CUSTOMERS");
    table->AddNew();
    for (int field = 0; field < static_cast<int>(record.size()); ++field) {
      table->Set(field, record[field]);
    }
    // AddNew() began the record, and Update() is what writes it to the table.
    table->Update();
  }

  Texts Customers() {
    const auto shop = desk().services.engine.OpenDatabase({.name = home / "shop.mdb"});
    const auto table = shop->OpenTable("CUSTOMERS");
    Texts records;
    // An empty table makes MoveFirst() return false, so the loop is skipped and the result is
    // empty.
    for (bool found = table->MoveFirst(); found; found = table->MoveNext()) {
      // A record becomes one text, such as "007|12.25|first", so that a test can compare whole
      // records at a glance.
      records.push_back(
          Join({table->Get(0).ToText(), table->Get(1).ToText(), table->Get(2).ToText()}, "|"));
    }
    return records;
  }

  // The people are imported into the customers, at first field by field of the same name.
  void NewSetupSteps(const Script::Action& direction) {
    // The steps are queued in the order in which New Setup asks: direction, source file,
    // destination table, structure, relation and links. The direction is a parameter because the
    // caller decides how it is chosen.
    script.Window("qvChoice", direction);
    PickTable(PickFile(script, "Text File", home / "people.txt"), home / "shop.mdb", "CUSTOMERS");
    script.Window("qvTblStructure", [](QWidget& dialog) {
      // The first line of people.txt holds the field names. With this box ticked it is not taken
      // as a record, which is why a run reports two records and not three.
      Click(dialog, "chkFirstRow");
      Click(dialog, "cmdOK");
    });
    script.Window("qvTblRelationships", [](QWidget& dialog) {
      // Append is expected to be chosen already, so the box is checked here and not clicked.
      EXPECT_TRUE(IsChecked(dialog, "chkAppend"));
      Click(dialog, "cmdOK");
    });
    AskToLinkAll();
  }

  // Answers the same dialogs as NewSetupSteps() in the same order, but by keys alone. Space ticks
  // the box that has the focus, and Return accepts the dialog.
  void NewSetupByKeys(const Script::Action& direction) {
    script.Window("qvChoice", direction);
    KeyTable(KeyFile(script, "Text File", home / "people.txt"), home / "shop.mdb", "CUSTOMERS");
    script.Window("qvTblStructure", [](QWidget& dialog) {
      TabTo(dialog, "chkFirstRow");
      Press(dialog, Qt::Key_Space);
      Press(dialog, Qt::Key_Return);
    });
    script.Window("qvTblRelationships", [](QWidget& dialog) {
      EXPECT_TRUE(IsChecked(dialog, "chkAppend"));
      Press(dialog, Qt::Key_Return);
    });
    AskToLinkAll();
  }

  // The question comes last, after the relation is accepted. Yes links CODE and AMOUNT, and the
  // names in the text are in the mixed case that the windows show.
  void AskToLinkAll() {
    script.Box(
        "Automatically link all matching field names between table 'People.Txt' and "
        "'Customers'?",
        Answer::kYes);
  }

  static Script::Action Clicking(std::string button) {
    // The name is captured by value because the action runs later, when the parameter is gone.
    return [button](QWidget& window) { Click(window, button); };
  }

  // Where the grid shows the link of that source field.
  static QPoint RowOf(QTreeWidget& grid, std::string_view field) {
    // Column 1 holds the source field. The match is exact, so pass the name as it is shown,
    // "Amount" and not "AMOUNT".
    const auto rows = grid.findItems(ui::ToQt(field), Qt::MatchExactly, 1);
    if (rows.size() != 1) throw std::runtime_error("no single link of " + std::string(field));
    // The point is in the coordinates of the grid's viewport, so clicks there must be sent to
    // grid.viewport() and not to the grid.
    return grid.visualItemRect(rows.front()).center();
  }

  // Whether the grid has room for each of its entries, so that none is cut short.
  static bool ShowsWhole(QTreeWidget& grid) {
    for (int row = 0; row < grid.topLevelItemCount(); ++row) {
      for (int column = 0; column < grid.columnCount(); ++column) {
        const QModelIndex entry = grid.model()->index(row, column);
        // The size hint is the width that the entry asks for with its text and margins. One entry
        // wider than its column is enough to answer no.
        if (grid.sizeHintForIndex(entry).width() > grid.columnWidth(column)) return false;
      }
    }
    return true;
  }

  Script script;
  // Holds the rows that Only() hands out by reference.
  std::vector<SetupRow> setups_;
};

// The stages build on one another: create, link, add and remove a look-up table, save, run, close
// and reopen, copy, delete the copy, change libraries and compact. The setup keeps its id through
// the renaming, so id serves to find its rows throughout.
TEST_F(Journey, ByMouse) {
  QWidget& main = main_window();
  // The title greets the user in the middle of the main window.
  const QWidget* title = FindWindow("qvTitle");
  ASSERT_TRUE(title);
  while (!qobject_cast<const QMdiSubWindow*>(title)) title = title->parentWidget();
  // The title is climbed from to its subwindow, whose geometry is in the coordinates of the parent
  // that it is compared with. Centres are rounded to whole pixels, hence the allowance of two.
  EXPECT_LE((title->geometry().center() - title->parentWidget()->rect().center()).manhattanLength(),
            2);
  EXPECT_FALSE(IsEnabled(main, "tbrSave"));
  NewSetupSteps([](QWidget& choice) {
    Click(choice, "Option2");
    Click(choice, "cmdOK");
  });
  Click(main, "mnuNew");
  QWidget& window = Mapping();
  EXPECT_EQ(window.windowTitle(), "Field Mapping - SETUP1");
  // The id is copied, since the row that Only() refers to is replaced by the next call.
  const std::string id = Only("SETUP1").setup_id;
  EXPECT_THAT(LinksOf(id), UnorderedElementsAre("CODE --> CODE", "AMOUNT --> AMOUNT"));
  // The new setup already has its rows in the library but counts as unsaved until it is given a
  // name, so Save is offered.
  EXPECT_TRUE(IsEnabled(main, "tbrSave"));
  EXPECT_THAT(ItemsOf(window, "Outline1"), ElementsAre("People.Txt", "People.Txt\\Code",
                                                       "People.Txt\\Amount", "People.Txt\\Remark"));
  EXPECT_THAT(ItemsOf(window, "Outline2"),
              ElementsAre("Customers", "Customers\\Code", "Customers\\Amount", "Customers\\Note"));

  // A link is taken back, and made again by a drag either way.
  auto& grid = Find<QTreeWidget>(window, "SSDataGrid1");
  // The click selects the link, and the double click then takes it away.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, RowOf(grid, "Amount"));
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, RowOf(grid, "Amount"));
  EXPECT_THAT(LinksOf(id), ElementsAre("CODE --> CODE"));
  // The two drags go in opposite directions, from source to destination and back, and both must
  // make a link from the source field to the destination field.
  Drag(window, "Outline1", "People.Txt\\Amount", "Outline2", "Customers\\Amount");
  Drag(window, "Outline2", "Customers\\Note", "Outline1", "People.Txt\\Remark");
  EXPECT_THAT(LinksOf(id),
              UnorderedElementsAre("CODE --> CODE", "AMOUNT --> AMOUNT", "REMARK --> NOTE"));

  // A second source, which a right-button drag relates to the first. Until then nothing can be
  // linked from it, so nothing is offered.
  Choose(window, "Outline1", "People.Txt");
  PickTable(script, home / "shop.mdb", "RATES");
  script.Window("qvTblStructure", Clicking("cmdOK"));
  Click(window, "cmdNew");
  // The dialog is closed without OK, and the relation is there all the same, as the rows read
  // below show.
  script.Window("qvTblRelationships", [](QWidget& dialog) { dialog.close(); });
  Drag(window, "Outline1", "People.Txt\\Code", "Outline1", "Rates\\Code", Qt::RightButton);
  // The row is copied here because its table_id is needed again after the table has been removed
  // from the setup.
  const TableRow rates = library().tblTables.Where({{&TableRow::real_name, "RATES"}}).front();
  const auto lookups =
      library().tblRelationships.Where({{&RelationRow::table_id2, rates.table_id}});
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].update_type, "L");
  // Fields are named by their position: "[1]" is the first field of the people, CODE, from which
  // the drag started.
  EXPECT_EQ(lookups[0].field_order1, "[1]");

  Choose(window, "Outline1", "People.Txt\\Code");
  Click(main, "tbrCopy");
  Click(main, "tbrPaste");
  EXPECT_THAT(ItemsOf(window, "Outline1"), testing::Contains("People.Txt\\Code-2()"));
  // Pasting a field into its own table makes a calculated field under a new name. Its expression
  // "[{1}]" stands for the first field, so it yields the same value as CODE.
  const FieldRow copy = library().tblSourceDetail.Get(
      {{&FieldRow::setup_id, id}, {&FieldRow::field_alias, "CODE-2()"}});
  EXPECT_TRUE(copy.calculated);
  EXPECT_EQ(copy.field_name, "[{1}]");

  // The look-up table goes again, with its relation.
  Choose(window, "Outline1", "Rates");
  script.Box("Delete table 'RATES' from Setup?", Answer::kYes);
  Click(window, "cmdRemove");
  // A relation left behind would point to a table that is no longer in the setup.
  EXPECT_THAT(library().tblRelationships.Where({{&RelationRow::table_id2, rates.table_id}}),
              IsEmpty());
  EXPECT_TRUE(ShowsWhole(grid));
  Screenshot(main, "field_mapping");

  // The same dialog serves to save, to save a copy and to open. Its title tells which of them it
  // was opened for.
  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save SETUP1 As...");
    Type(dialog, "SetupName", kSavedName);
    Screenshot(dialog, "save_as");
    Click(dialog, "cmdOK");
  });
  Click(main, "mnuSave");
  // Saving under a name renames the setup and makes no second one: the id is the old one. Compare
  // Save As below, which gives a new id.
  EXPECT_EQ(Only(kSavedName).setup_id, id);
  EXPECT_FALSE(Only(kSavedName).unsaved);
  EXPECT_EQ(window.windowTitle(), ui::ToQt(std::string("Field Mapping - ") + kSavedName));
  EXPECT_FALSE(IsEnabled(main, "tbrSave"));

  Click(window, "cmdRun");
  // The run window does not hold up the click that opens it, so it is driven directly and not
  // through the script.
  QWidget& run = *FindWindow("qvRuntime");
  EXPECT_EQ(TextOf(run, "lstSetupFileNames"), kSavedName);
  script.Box("Transfer COMPLETE. \r2 records processed.");
  Click(run, "cmdOk");
  // CUSTOMERS was empty before, so the append leaves exactly the two people. The remarks arrive in
  // NOTE through the link that the second drag made.
  EXPECT_THAT(Customers(), ElementsAre("007|12.25|first", "008|3.75|second"));
  Click(run, "cmdCancel");

  Click(main, "mnuClose");
  EXPECT_FALSE(FindWindow("qvSetup"));
  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Open");
    Screenshot(dialog, "open");
    DoubleClick(dialog, "lstSetupNames", kSavedName);
  });
  Click(main, "mnuOpen");
  // The window is looked up again, since the earlier one was closed. The three links must have
  // come back from the library.
  EXPECT_THAT(ItemsOf(Mapping(), "SSDataGrid1"), testing::SizeIs(3));

  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    Type(dialog, "SetupName", kCopyName);
    Click(dialog, "cmdOK");
  });
  script.Box("has been saved as 'KUNDEN KOPIERT'");
  Click(main, "mnuSaveAs");
  // A copy of the row, because it is still needed after later calls of Only() and after the setup
  // is deleted.
  const SetupRow saved_copy = Only(kCopyName);
  EXPECT_NE(saved_copy.setup_id, id);
  EXPECT_EQ(LinksOf(saved_copy.setup_id), LinksOf(id));
  EXPECT_EQ(Mapping().windowTitle(), ui::ToQt(std::string("Field Mapping - ") + kCopyName));
  // The copy has tables with ids of its own. If it shared one with the original, deleting the copy
  // would take that table from the original too.
  for (const TableRow& table : library().TablesOf(saved_copy.setup_id)) {
    EXPECT_THAT(
        library().TablesOf(id),
        testing::Not(testing::Contains(testing::Field(&TableRow::table_id, table.table_id))));
  }

  script.Window("qvSetUpDlg", [&](QWidget& dialog) {
    Choose(dialog, "lstSetupNames", kCopyName);
    // The question is queued from within the dialog's action because it comes up while the dialog
    // is still open, in answer to the click on the next line.
    script.Box("Delete 'Kunden kopiert', are you sure?", Answer::kYes);
    Click(dialog, "cmdDelete");
    EXPECT_THAT(ItemsOf(dialog, "lstSetupNames"), ElementsAre(kSavedName, "SAMPLE"));
    Click(dialog, "cmdCancel");
  });
  Click(main, "mnuOpen");
  // The setup deleted was the one being edited, so its window has to go with it.
  EXPECT_FALSE(FindWindow("qvSetup"));
  EXPECT_THAT(library().TablesOf(saved_copy.setup_id), IsEmpty());
  EXPECT_THAT(library().FieldsOf(Side::kSource, saved_copy.setup_id), IsEmpty());

  // A dot of the folder's name stays where it is.
  home.Write("libs.d/readme", "");
  const Path first_library = library().gLibraryFile;
  // The new library must carry on from this last id. It is read now, while the first library is
  // still open.
  const std::string last_table_id = library().Parameters().table_id;
  script.Window("qvSetUpDlg", [&](QWidget& dialog) {
    script.File(home / "libs.d/Second.library");
    Click(dialog, "cmdNewLibrary");
    // The extension typed, ".library", gives way to ".mdb", while the ".d" of the folder is left
    // alone.
    EXPECT_TRUE(IsSameFile(library().gLibraryFile, home / "libs.d/Second.mdb"));
    EXPECT_EQ(TextOf(dialog, "Library"), home / "libs.d/Second.mdb");
    EXPECT_THAT(ItemsOf(dialog, "lstSetupNames"), IsEmpty());
    EXPECT_EQ(library().Parameters().table_id, last_table_id);
    // The first library is opened again, since the remaining steps look for the saved setup in it.
    script.File(first_library.text());
    Click(dialog, "cmdLibrary");
    EXPECT_THAT(ItemsOf(dialog, "lstSetupNames"), ElementsAre(kSavedName, "SAMPLE"));
    Click(dialog, "cmdCancel");
  });
  Click(main, "mnuOpen");

  script.Box("This function will compact", Answer::kYes).Box("Compaction complete.");
  Click(main, "mnuCompactLibrary");
  script.Box("This function will attempt to repair", Answer::kYes).Box("Repair complete.");
  Click(main, "mnuRepairLibrary");
  EXPECT_TRUE(IsSameFile(library().gLibraryFile, first_library));
  // The three links survive compaction and repair.
  EXPECT_EQ(LinksOf(Only(kSavedName).setup_id).size(), 3u);
}

// Takes much the same way as ByMouse, but with keys alone, and turns the append into a merge
// before the run.
TEST_F(Journey, ByKeyboard) {
  QWidget& main = main_window();
  // This customer has the code of the first person. A merge must overwrite it, so two records are
  // expected at the end, where an append would leave three.
  AddCustomer({"007", 1.0, "old"});
  NewSetupByKeys([](QWidget& choice) {
    Press(choice, Qt::Key_Down);
    EXPECT_TRUE(IsChecked(choice, "Option2"));
    Press(choice, Qt::Key_Return);
  });
  Menu(main, Qt::Key_F, Qt::Key_N);
  QWidget& window = Mapping();
  const std::string id = Only("SETUP1").setup_id;
  EXPECT_THAT(LinksOf(id), UnorderedElementsAre("CODE --> CODE", "AMOUNT --> AMOUNT"));
  Press(window, Qt::Key_F1);
  EXPECT_EQ(TextOf(*FindWindow("HelpViewer"), "lstTopics"), "The Field Mapping window");
  Press(*FindWindow("HelpViewer"), Qt::Key_Escape);

  // The second link goes, and comes again by the Link button.
  Press(window, Qt::Key_K, Qt::AltModifier);
  // The list starts at the link of CODE, and one step down is the link of AMOUNT, which Del then
  // removes.
  Press(window, Qt::Key_Down);
  Press(window, Qt::Key_Delete);
  EXPECT_THAT(LinksOf(id), ElementsAre("CODE --> CODE"));
  // The letters pick the entries that begin with them. The first round links Amount to Amount, the
  // second links Remark to Note.
  for (const char* field : {"a", "r"}) {
    Press(window, Qt::Key_S, Qt::AltModifier);
    Keys(window, field);
    Press(window, Qt::Key_D, Qt::AltModifier);
    Keys(window, field[0] == 'a' ? "a" : "n");
    Accelerate(window, Qt::Key_L);
  }
  EXPECT_THAT(LinksOf(id),
              UnorderedElementsAre("CODE --> CODE", "AMOUNT --> AMOUNT", "REMARK --> NOTE"));

  Press(window, Qt::Key_S, Qt::AltModifier);
  Keys(window, "c");
  Press(window, Qt::Key_C, Qt::ControlModifier);
  Press(window, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(library().tblSourceDetail.Find(
      {{&FieldRow::setup_id, id}, {&FieldRow::field_alias, "CODE-2()"}}));

  // The append that the links made becomes a merge by the customers' code, through the menu.
  script.Window("qvTblRelDlg", [this](QWidget& relations) {
    EXPECT_EQ(TextOf(relations, "lstRelations"), "PEOPLE.TXT --> CUSTOMERS");
    script.Window("qvTblRelationships", [](QWidget& relation) {
      // The options are one stop of the tab order, and the arrow keys choose among them.
      TabTo(relation, "chkOverwrite");
      Press(relation, Qt::Key_Down);
      Press(relation, Qt::Key_Down);
      EXPECT_TRUE(IsChecked(relation, "chkUpdate"));
      TabTo(relation, "FromField");
      // Return adds the chosen field to List1 here and leaves the dialog open. After the index is
      // chosen, whose field fills List2, Return accepts the dialog.
      Keys(relation, "code");
      Press(relation, Qt::Key_Return);
      EXPECT_THAT(ItemsOf(relation, "List1"), ElementsAre("CODE"));
      TabTo(relation, "ToIndex");
      Press(relation, Qt::Key_Down);
      EXPECT_THAT(ItemsOf(relation, "List2"), ElementsAre("CODE"));
      Press(relation, Qt::Key_Return);
    });
    // The relation's dialog, queued above, opens and closes during this call. Escape then closes
    // the list of relations.
    Accelerate(relations, Qt::Key_M);
    Press(relations, Qt::Key_Escape);
  });
  Menu(main, Qt::Key_E, Qt::Key_R);
  const auto merges = library().tblRelationships.Where({{&RelationRow::setup_id, id}});
  // One relation and not two: the append was changed into the merge, and no second relation was
  // put beside it.
  ASSERT_EQ(merges.size(), 1u);
  EXPECT_EQ(merges[0].update_type, "U");
  EXPECT_EQ(merges[0].field_order1, "[1]");
  EXPECT_EQ(merges[0].index_tag, "BYCODE");

  // A second table comes with Shift+Ins, and goes with Del.
  KeyTable(script, home / "shop.mdb", "RATES");
  script.Window("qvTblStructure", [](QWidget& dialog) { Press(dialog, Qt::Key_Return); });
  Press(window, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_THAT(ItemsOf(window, "Outline1"), testing::Contains("Rates"));
  Press(window, Qt::Key_S, Qt::AltModifier);
  // End goes to the last entry, Rates\Rate. Two steps up pass Rates\Code and reach the table
  // itself, so that Del removes the table and not a field.
  Press(window, Qt::Key_End);
  Press(window, Qt::Key_Up);
  Press(window, Qt::Key_Up);
  script.Box("Delete table 'RATES' from Setup?", Answer::kYes);
  Press(window, Qt::Key_Delete);
  EXPECT_THAT(ItemsOf(window, "Outline1"), testing::Not(testing::Contains("Rates")));

  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    // The dialog opens with the focus where a name is typed, so no Tab is needed first.
    Keys(dialog, kSavedName);
    Press(dialog, Qt::Key_Return);
  });
  Menu(main, Qt::Key_F, Qt::Key_S);
  EXPECT_FALSE(Only(kSavedName).unsaved);

  Accelerate(window, Qt::Key_P);
  QWidget& run = *FindWindow("qvRuntime");
  script.Box("Transfer COMPLETE. \r2 records processed.");
  Accelerate(run, Qt::Key_S);
  // Customer 007 changes from 1 and "old" to 12.25 and "first", and 008, which was not there, is
  // added.
  EXPECT_THAT(Customers(), ElementsAre("007|12.25|first", "008|3.75|second"));
  Press(run, Qt::Key_Escape);

  Menu(main, Qt::Key_F, Qt::Key_C);
  EXPECT_FALSE(FindWindow("qvSetup"));
  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    // The name is typed in small letters, "ä" included, and must still find the setup. The
    // window's title then shows the name as it was saved.
    Keys(dialog, "kunden's \"ärger\"");
    Press(dialog, Qt::Key_Return);
  });
  Menu(main, Qt::Key_F, Qt::Key_O);
  EXPECT_EQ(Mapping().windowTitle(), ui::ToQt(std::string("Field Mapping - ") + kSavedName));

  script.Window("qvSetUpDlg", [](QWidget& dialog) {
    Keys(dialog, kCopyName);
    Press(dialog, Qt::Key_Return);
  });
  script.Box("has been saved as 'KUNDEN KOPIERT'");
  Menu(main, Qt::Key_F, Qt::Key_A);
  const std::string copy_id = Only(kCopyName).setup_id;
  EXPECT_EQ(LinksOf(copy_id), LinksOf(id));

  script.Window("qvSetUpDlg", [&](QWidget& dialog) {
    Keys(dialog, kCopyName);
    script.Box("Delete 'Kunden kopiert', are you sure?", Answer::kYes);
    Accelerate(dialog, Qt::Key_D);
    // After the copy is deleted, the same dialog creates a library and then returns to
    // default.mdb, whose list must hold the saved setup and SAMPLE but not the copy.
    script.File(home / "keys.mdb");
    Accelerate(dialog, Qt::Key_N);
    EXPECT_TRUE(IsSameFile(library().gLibraryFile, home / "keys.mdb"));
    script.File(home / "default.mdb");
    Accelerate(dialog, Qt::Key_L);
    EXPECT_THAT(ItemsOf(dialog, "lstSetupNames"), ElementsAre(kSavedName, "SAMPLE"));
    Press(dialog, Qt::Key_Escape);
  });
  Menu(main, Qt::Key_F, Qt::Key_O);
  EXPECT_FALSE(FindWindow("qvSetup"));
  EXPECT_THAT(library().TablesOf(copy_id), IsEmpty());

  script.Box("This function will compact", Answer::kYes).Box("Compaction complete.");
  Menu(main, Qt::Key_F, Qt::Key_M);
  script.Box("This function will attempt to repair", Answer::kYes).Box("Repair complete.");
  Menu(main, Qt::Key_F, Qt::Key_E);
  EXPECT_EQ(LinksOf(Only(kSavedName).setup_id).size(), 3u);
}

// The Window menu lists the open setups, and brings the one chosen to the front. A menu bar
// opens no menu that is empty, so the list is there before the menu is opened.
TEST_F(Journey, TheWindowMenuSwitchesBetweenOpenSetups) {
  QWidget& main = main_window();
  for (const char* name : {"ALPHA", "BETA"}) {
    // The setups are written straight into the library and then opened by the menu. BETA is opened
    // last and is therefore in front.
    SetupBuilder setup(library(), name);
    setup.AddSource(TextTable(home / "people.txt"), {{"CODE", kText, 10}});
    script.Window("qvSetUpDlg",
                  [name](QWidget& dialog) { DoubleClick(dialog, "lstSetupNames", name); });
    Click(main, "mnuOpen");
  }
  const auto front = [this] {
    const QMdiSubWindow* current = desk().forms.workspace->currentSubWindow();
    return current ? ui::FromQt(current->windowTitle()) : "";
  };
  const auto entries = [](const QWidget& menu) {
    Texts texts;
    for (const QAction* action : menu.actions()) texts.push_back(ui::FromQt(action->text()));
    return texts;
  };
  // Lets pending events run, so that the window opened last has become the current one before the
  // test asks.
  QApplication::processEvents();
  EXPECT_EQ(front(), "Field Mapping - BETA");
  QAction& title = *main.findChild<QAction*>("mnuWindow");
  // The numbers are accelerators: the key 1 chooses ALPHA. The entries are read here before the
  // menu has been opened.
  EXPECT_THAT(entries(*title.menu()),
              ElementsAre("&1 Field Mapping - ALPHA", "&2 Field Mapping - BETA"));

  QMenuBar& bar = *main.findChild<QMenuBar*>();
  QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(&title).center());
  // Stops the test if no menu is there, because the key below would be sent to a null widget.
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
      << "the menu does not open";
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_1);
  EXPECT_EQ(front(), "Field Mapping - ALPHA");
}

}  // namespace
}  // namespace qv::test
