// The rules of a setup, set in their dialogs with keys and clicks, and then run: how tables are
// related, which records a rule lets through, and what is replaced on the way.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "main/dialogs/conditions.h"
#include "main/dialogs/relationships.h"
#include "main/dialogs/replacements.h"
#include "main/dialogs/table_structure.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

// A name that a literal, a search text and SQL alike would trip over.
constexpr char kAwkward[] = R"(O'Brien [x] + "y"; drop table qvConditions --)";
// The same text as a literal in a rule: enclosed in double quotes, with each quote inside doubled,
// so "y" becomes ""y"".
constexpr char kAwkwardLiteral[] = R"("O'Brien [x] + ""y""; drop table qvConditions --")";

// A click on cmdOK does not promise that the dialog closes: several tests accept something wrong
// and then check that it is still visible.
void Accept(QWidget& dialog) { Click(dialog, "cmdOK"); }
void Cancel(QWidget& dialog) { Click(dialog, "cmdCancel"); }

// A display makes a window active in its own time; keys that are not typed into a control need it.
void Activate(QWidget& window) {
  // Events that are waiting go first, as they may already make the window active; it is forced
  // only when they do not.
  QApplication::processEvents();
  if (!window.isActiveWindow()) QApplication::setActiveWindow(window.window());
}

// Keys to the control that has the focus. "\t" is Tab, "\b" Shift+Tab, "\r" Enter and "\x1b"
// Escape.
void Keys(QWidget& window, std::string_view keys) {
  for (const char key : keys) {
    Activate(window);
    // The focus is looked up again for every key, because the key before may have moved it. A
    // window without a focused control gets the key itself.
    QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
    // The code is that of the upper-case letter while the text stays as typed: 'n' is sent as
    // Key_N with the text "n".
    const auto code = key == '\t'     ? Qt::Key_Tab
                      : key == '\b'   ? Qt::Key_Backtab
                      : key == '\r'   ? Qt::Key_Return
                      : key == '\x1b' ? Qt::Key_Escape
                                      : Qt::Key(QChar(key).toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, focus, code, QString(QChar(key)), {});
  }
  // Lets work that the keys have put off finish before the caller looks at the result.
  QApplication::processEvents();
}

// A button that is pressed by its accelerator clicks a moment later, when it has been seen down.
void Alt(QWidget& window, char letter) {
  Activate(window);
  QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window,
                  Qt::Key(QChar(letter).toUpper().unicode()), Qt::AltModifier);
  // The delayed click has gone through once no button is down any more. Without this wait the next
  // keys could arrive before the button has done its work.
  const auto buttons = window.findChildren<QAbstractButton*>();
  EXPECT_TRUE(WaitFor([&] { return std::ranges::none_of(buttons, &QAbstractButton::isDown); }));
}

// Every control that Tab can reach, each group of options as one: Tab goes to one of them, and the
// arrow keys move between them.
std::set<std::string> TabStops(QWidget& dialog) {
  std::set<std::string> stops;
  for (QWidget* control : dialog.findChildren<QWidget*>()) {
    // Leaves out controls without a name, Qt's own inner ones named "qt_", hidden or disabled
    // ones, those Tab does not stop at, and those that pass their focus on to another control.
    if (control->objectName().isEmpty() || control->objectName().startsWith("qt_") ||
        !control->isVisibleTo(&dialog) || !control->isEnabled() ||
        !(control->focusPolicy() & Qt::TabFocus) || control->focusProxy()) {
      continue;
    }
    const auto* option = qobject_cast<QAbstractButton*>(control);
    // Exclusive options are entered under the name of their parent, and as this is a set, three
    // options of one group make one entry.
    stops.insert(option && option->autoExclusive()
                     ? "options of " + ui::FromQt(control->parentWidget()->objectName())
                     : ui::FromQt(control->objectName()));
  }
  return stops;
}

// Tab goes round every control and comes back to where it began; Escape then cancels.
void ExpectTabGoesRoundAndEscapes(QWidget& dialog) {
  QApplication::processEvents();
  const std::set<std::string> stops = TabStops(dialog);
  std::set<std::string> reached;
  // One Tab more than there are stops: with 3 stops, 4 Tabs reach each of them and come back to
  // the first. A control that holds on to Tab leaves others out of reached, and the comparison
  // fails.
  for (size_t step = 0; step <= stops.size(); ++step) {
    Keys(dialog, "\t");
    QWidget* focus = dialog.focusWidget();
    if (!focus) continue;
    const auto* option = qobject_cast<QAbstractButton*>(focus);
    // Must name a control exactly as TabStops does, or the two sets could not be equal.
    reached.insert(option && option->autoExclusive()
                       ? "options of " + ui::FromQt(focus->parentWidget()->objectName())
                       : ui::FromQt(focus->objectName()));
  }
  // Equality works both ways: a control that Tab misses fails, and so does one that Tab reaches
  // but TabStops does not count.
  EXPECT_EQ(reached, stops) << ui::FromQt(dialog.objectName());
  Keys(dialog, "\x1b");
}

// Fixture with a setup that appends three records of people.txt to the table Customers. A test
// changes this setup through the real dialogs, driven by script, then looks at the stored rows and
// often runs it to see which records arrive. Nested windows are queued from inside the handler of
// the window that opens them.
class Rules : public testing::Test, public ProgramFixture {
 protected:
  Rules() {
    Start("[RUNWINDOW][NOCONFIRM]");
    // Inside a quoted field of the text file a double quote is written twice, so the awkward name
    // arrives whole as the name of record 008.
    const std::string escaped = ReplaceAll(kAwkward, "\"", "\"\"");
    home.Write("people.txt",
               "CODE,NAME,AMOUNT\n007,Ann,1.5\n008,\"" + escaped + "\",2\n009,Cy,3\n");
    // The two indexes serve the merge tests: PrimaryKey has one field and ByName has two, with
    // NAME before CODE.
    desk()
        .services.engine.CreateDatabase(home / "data.mdb")
        ->CreateTable({"Customers",
                       fields,
                       {{"PrimaryKey", {{"CODE"}}, true, true},
                        {"ByName", {{"NAME"}, {"CODE"}}, false, false}}});
    // The builder needs the library, which the constructor uses only after Start, so setup is an
    // optional that is filled here.
    setup.emplace(library(), "PEOPLE");
    people = setup->AddSource(TextTable(home / "people.txt"), fields);
    customers = setup->AddDestination(DatabaseTable(home / "data.mdb", "Customers"), fields);
    // Fields of the same name are linked and the relation is an append, so an unchanged setup
    // copies all three records. Tests start from this and change one thing.
    setup->LinkSameNames(people, customers);
    setup->Relate(people, customers, "A");
  }

  // The values are put into the statement as they stand, so the caller writes a finished SQL list
  // such as "'007', 'Old', 9", in the order CODE, NAME, AMOUNT.
  void Insert(std::string_view values) {
    desk()
        .services.engine.OpenDatabase({home / "data.mdb"})
        ->Execute({fmt::format("insert into Customers (CODE, NAME, AMOUNT) values ({})", values)});
  }

  // Reads the table through a newly opened database, sorted by CODE so that the order does not
  // depend on how the records got there. Each record becomes one text, such as "007|Ann|1.5".
  Texts Customers() {
    const auto database = desk().services.engine.OpenDatabase({home / "data.mdb"});
    Texts records;
    for (auto table = database->OpenRecordset({"select CODE, NAME, AMOUNT from Customers order by "
                                               "CODE"});
         table->HasRecord(); table->MoveNext()) {
      records.push_back(fmt::format("{}|{}|{}", table->Get(0).ToText(), table->Get(1).ToText(),
                                    table->Get(2).ToText()));
    }
    return records;
  }

  // The closing message is queued first because RunSetup does not return before it is answered.
  // The check of done also catches windows and messages left over from earlier in the test.
  void Run() {
    script.Box("Transfer COMPLETE.");
    EXPECT_TRUE(runtime().RunSetup(setup->id()));
    EXPECT_TRUE(script.done());
  }

  // Of this setup, as the library holds others.
  RelationRow Relation() {
    return library().tblRelationships.Get({{&RelationRow::setup_id, setup->id()}});
  }
  // Sorted by condition_order, so the first element is the first rule of the list in the dialog.
  std::vector<ConditionRow> Conditions() {
    return library().tblConditions.Where({{&ConditionRow::setup_id, setup->id()}},
                                         {&ConditionRow::condition_order});
  }
  std::vector<ReplacementRow> Replacements() {
    return library().tblReplacements.Where({{&ReplacementRow::setup_id, setup->id()}});
  }
  // Puts type, both key lists, index and condition set into one text for comparing. A relation
  // without keys gives "O||||", and a look up by CODE gives "L|[1]|[1]|PrimaryKey|".
  std::string Stored(const RelationRow& relation) {
    return Join({relation.update_type, relation.field_order1, relation.field_order2,
                 relation.index_tag, relation.condition_id},
                "|");
  }

  // Opens the relation from the list of relations, and closes the list afterwards.
  void OpenRelation(const Script::Action& action) {
    // OK in the list opens the chosen relation and returns when that dialog has closed; the list
    // itself stays, so it needs its own Cancel.
    script.Window("qvTblRelDlg", [this, action](QWidget& list) {
      script.Window("qvTblRelationships", action);
      Accept(list);
      Cancel(list);
    });
    EditRelationships(desk(), library(), setup->id());
    // An ASSERT in a helper leaves only the helper, so the test goes on after a failure here.
    ASSERT_TRUE(script.done());
  }

  // Adds one rule in the Conditions dialog that is showing, and closes it with OK.
  void AddRule(QWidget& rules, std::string field, std::string compared_to) {
    script.Window("qvConditions2", [=](QWidget& rule) {
      Choose(rule, "Field", field);
      Type(rule, "ComparedTo", compared_to);
      Accept(rule);
    });
    // cmdAppend is disabled while the list is empty, so the first rule has to go in with
    // cmdInsert. Later ones are appended and keep the order of the calls.
    Click(rules, IsEnabled(rules, "cmdAppend") ? "cmdAppend" : "cmdInsert");
  }

  // CODE is text, so the zeros of "007" are kept. It also comes first, which is why its stored
  // number is 1.
  const std::vector<db::FieldDef> fields = {
      {"CODE", kText, 3}, {"NAME", kText, 60}, {"AMOUNT", kDouble}};
  std::optional<SetupBuilder> setup;
  TableRow people;
  TableRow customers;
  Script script;
};

TEST_F(Rules, AMergeIsThereWhenOpenedAgainAndUpdatesWhatItFinds) {
  // Record 007 exists already and must be updated from Old and 9 to Ann and 1.5. The other two are
  // not found and are appended.
  Insert("'007', 'Old', 9");
  OpenRelation([](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FromTable"), "people");
    EXPECT_EQ(TextOf(dialog, "ToTable"), "Customers");
    EXPECT_TRUE(IsChecked(dialog, "chkAppend"));
    EXPECT_THAT(TextOf(dialog, "Description"), HasSubstr("Consider using MERGE"));
    Click(dialog, "chkUpdate");
    // The alias may be typed in any case: Return adds "code" to List1, where it stands as CODE.
    // Choosing an index fills List2 with the fields of that index.
    Type(dialog, "FromField", "code");
    Press(dialog, "FromField", Qt::Key_Return);
    Choose(dialog, "ToIndex", "PrimaryKey");
    Screenshot(dialog, "relation");
    Accept(dialog);
  });
  // A second visit reads the relation back from the library, so it shows what was stored and not
  // what the first dialog still held.
  OpenRelation([](QWidget& dialog) {
    EXPECT_TRUE(IsChecked(dialog, "chkUpdate"));
    EXPECT_THAT(ItemsOf(dialog, "List1"), ElementsAre("CODE"));
    EXPECT_EQ(TextOf(dialog, "ToIndex"), "PrimaryKey");
    EXPECT_THAT(ItemsOf(dialog, "List2"), ElementsAre("CODE"));
    EXPECT_EQ(TextOf(dialog, "Description"),
              R"(For records in file "people" use the value of field(s): "CODE" to look up )"
              R"(matching records in file "Customers" (via index "PrimaryKey").If a match is )"
              "found then update record otherwise append a new one.");
    Cancel(dialog);
  });
  // The choice of chkUpdate is stored as "U", while the setup began with "A".
  EXPECT_EQ(Relation().update_type, "U");
  Run();
  EXPECT_THAT(Customers(),
              ElementsAre("007|Ann|1.5", fmt::format("008|{}|2", kAwkward), "009|Cy|3"));
}

TEST_F(Rules, ACompoundKeyIsChosenFromTheListOfFields) {
  // With NAME and CODE as the key, this record matches Cy 009 and its amount goes from 9 to 3.
  Insert("'009', 'Cy', 9");
  OpenRelation([&](QWidget& dialog) {
    Click(dialog, "chkUpdate");
    Choose(dialog, "ToIndex", "ByName");
    // Queues one choice from the list of fields. It has to be called before the key or button that
    // opens this list.
    const auto pick = [&](const std::string& field) {
      script.Window("qvList", [=](QWidget& list) {
        EXPECT_THAT(ItemsOf(list, "List1"), ElementsAre("PEOPLE...", "Code", "Name", "Amount"));
        Choose(list, "List1", field);
        Accept(list);
      });
    };
    pick("Name");
    // F2 in the field and the button cmdUseField open the same list, and each adds one field to
    // the key.
    Press(dialog, "FromField", Qt::Key_F2);
    pick("Code");
    Click(dialog, "cmdUseField");
    EXPECT_THAT(ItemsOf(dialog, "List1"), ElementsAre("NAME", "CODE"));
    Accept(dialog);
  });
  const RelationRow relation = Relation();
  // The numbers stand in the order of the key, NAME before CODE, which is the reverse of their
  // order in the table. Both lists must keep the same order, as the fields are paired by position.
  EXPECT_EQ(relation.field_order1,
            fmt::format("[{}],[{}]", setup->Field(people, "NAME").field_order,
                        setup->Field(people, "CODE").field_order));
  EXPECT_EQ(relation.field_order2,
            fmt::format("[{}],[{}]", setup->Field(customers, "NAME").field_order,
                        setup->Field(customers, "CODE").field_order));
  Run();
  EXPECT_THAT(Customers(),
              ElementsAre("007|Ann|1.5", fmt::format("008|{}|2", kAwkward), "009|Cy|3"));
}

TEST_F(Rules, AnExportEmptiesTheKeysAndMakesTheSetupAnExportUntilItAppendsAgain) {
  // The setup begins as "I", so the change to "E" can only come from the dialog.
  setup->ChangeHeader([](SetupRow& header) { header.transfer_type = "I"; });
  OpenRelation([](QWidget& dialog) {
    Click(dialog, "chkOverwrite");
    // An export looks nothing up, so the controls for the key are disabled and all key parts are
    // stored empty.
    EXPECT_FALSE(IsEnabled(dialog, "FromField"));
    EXPECT_FALSE(IsEnabled(dialog, "ToIndex"));
    Accept(dialog);
  });
  EXPECT_EQ(Stored(Relation()), "O||||");
  EXPECT_EQ(library().FindSetup(setup->id())->transfer_type, "E");
  Run();
  EXPECT_EQ(Customers().size(), 3);

  // Going back to append must also turn the transfer type back to "I".
  OpenRelation([](QWidget& dialog) {
    Click(dialog, "chkAppend");
    Accept(dialog);
  });
  EXPECT_EQ(library().FindSetup(setup->id())->transfer_type, "I");
}

TEST_F(Rules, TheKindOfTheRelatedTableDecidesWhichTypesAreOffered) {
  // The dictionary entry allows appending and exporting but not merging, so the last case may not
  // offer a merge, although the table itself has indexes.
  TestRows(library()).tblDictTableExtras.Add({.table_id = "D1", .appends = true, .exports = true});
  TableRow dictionary = DatabaseTable(home / "data.mdb", "Customers");
  dictionary.table_alias = "Kept";
  dictionary.dict_table_id = "D1";
  TableRow itself = TextTable(home / "people.txt");
  itself.table_alias = "Itself";
  // Each text has one sign for export, append and merge in that order. The Excel table gives
  // "*--": export is the only type it takes, and it is chosen even though the relation was made as
  // an append.
  const struct {
    TableRow table;
    std::string offered;  // of export, append and merge: + enabled, - disabled, * chosen
  } cases[] = {
      {TextTable(home / "out.txt"), "+*-"},
      {DatabaseTable(home.path(), "out.xls", "EXT;EXCEL"), "*--"},
      {itself, "-*-"},
      {dictionary, "+*-"},
  };
  for (const auto& [table, offered] : cases) {
    SCOPED_TRACE(table.table_alias);
    // Each case adds its own destination and relation and opens that relation directly, without
    // going through the list.
    const RelationRow relation = setup->Relate(people, setup->AddDestination(table, fields), "A");
    script.Window("qvTblRelationships", [&](QWidget& dialog) {
      std::string shown;
      for (const char* option : {"chkOverwrite", "chkAppend", "chkUpdate"}) {
        // The chosen option is tested first, so it shows as "*" whether or not it is also enabled.
        shown += IsChecked(dialog, option) ? '*' : IsEnabled(dialog, option) ? '+' : '-';
      }
      EXPECT_EQ(shown, offered);
      Cancel(dialog);
    });
    EditRelation(desk(), library(), relation);
  }
  EXPECT_TRUE(script.done());
}

TEST_F(Rules, ALookUpStaysALookUpAndLeavesTheSetupAsItWas) {
  // Removes the append made by the constructor, so that the look up is the only relation of the
  // setup and Relation() can only find that one.
  TestRows(library()).tblRelationships.DeleteWhere({{&RelationRow::setup_id, setup->id()}});
  Insert("'007', 'Old', 9");
  setup->Relate(people, customers, "L", {{"CODE", "CODE"}});
  setup->ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  OpenRelation([](QWidget& dialog) {
    // A look up borrows the merge option under another label. It is chosen and locked, and the
    // other two are hidden, so the dialog cannot turn it into a transfer.
    EXPECT_EQ(TextOf(dialog, "chkUpdate"), "LOOK UP");
    EXPECT_TRUE(IsChecked(dialog, "chkUpdate"));
    EXPECT_FALSE(IsEnabled(dialog, "chkUpdate"));
    EXPECT_FALSE(IsVisible(dialog, "chkOverwrite") || IsVisible(dialog, "chkAppend"));
    EXPECT_THAT(TextOf(dialog, "Description"), testing::EndsWith(R"((via index "PrimaryKey").)"));
    Accept(dialog);
  });
  EXPECT_EQ(Stored(Relation()), "L|[1]|[1]|PrimaryKey|");
  // Accepting a look up must not touch the transfer type, unlike accepting an export or an append.
  EXPECT_EQ(library().FindSetup(setup->id())->transfer_type, "E");
}

TEST_F(Rules, CancelAndEscapeStoreNothingOfTheRelation) {
  const std::string before = Stored(Relation());
  // The merge is filled in completely, so OK would have stored it; only the Cancel keeps the old
  // relation.
  OpenRelation([](QWidget& dialog) {
    Click(dialog, "chkUpdate");
    Type(dialog, "FromField", "CODE");
    Press(dialog, "FromField", Qt::Key_Return);
    Choose(dialog, "ToIndex", "PrimaryKey");
    Cancel(dialog);
  });
  // Choosing an export would also change the transfer type of the setup, so that is checked below
  // as well.
  OpenRelation([](QWidget& dialog) {
    Click(dialog, "chkOverwrite");
    Keys(dialog, "\x1b");
  });
  EXPECT_EQ(Stored(Relation()), before);
  EXPECT_EQ(library().FindSetup(setup->id())->transfer_type, "I");
}

TEST_F(Rules, ARelationThatDoesNotAddUpIsRefusedAndTheDialogStays) {
  // Key fields entered, index chosen, and the message expected. A merge needs an index first, and
  // then as many key fields as the index has: none for PrimaryKey is one too few, and one for
  // ByName is short of 2.
  const struct {
    std::vector<std::string> keys;
    std::string index;
    std::string message;
  } cases[] = {
      {{}, "", "You must select an index when using the Merge relation type."},
      {{}, "PrimaryKey", "You must select exactly one source field to link from."},
      {{"NAME"}, "ByName", "You must select exactly 2 fields for each element in your compound"},
  };
  for (const auto& [keys, index, message] : cases) {
    SCOPED_TRACE(message);
    OpenRelation([&](QWidget& dialog) {
      Click(dialog, "chkUpdate");
      for (const std::string& key : keys) {
        Type(dialog, "FromField", key);
        Press(dialog, "FromField", Qt::Key_Return);
      }
      if (!index.empty()) Choose(dialog, "ToIndex", index);
      script.Box(message);
      Accept(dialog);
      // The refused dialog stays open with its entries, so it has to be cancelled before the next
      // case can begin.
      EXPECT_TRUE(dialog.isVisible());
      Cancel(dialog);
    });
  }
  OpenRelation([&](QWidget& dialog) {
    Click(dialog, "chkUpdate");
    // Only the alias of a field is accepted. Anything else is cleared from the box and does not
    // reach the list of keys.
    Type(dialog, "FromField", "CODE' or '1'='1");
    script.Box("Invalid field alias name.");
    Press(dialog, "FromField", Qt::Key_Return);
    EXPECT_EQ(TextOf(dialog, "FromField"), "");
    EXPECT_THAT(ItemsOf(dialog, "List1"), IsEmpty());
    Cancel(dialog);
  });
  EXPECT_EQ(Relation().update_type, "A");

  // A table without any index, unlike Customers, so that a merge into it has nothing to look up
  // by.
  desk().services.engine.OpenDatabase({home / "data.mdb"})->CreateTable({"Plain", fields});
  const TableRow plain = setup->AddDestination(DatabaseTable(home / "data.mdb", "Plain"), fields);
  // The notice tells where an index comes from, and one made meanwhile is offered at once.
  script.Window("qvTblRelationships", [&](QWidget& dialog) {
    Click(dialog, "chkUpdate");
    script.Box(
        "You must define an index on the destination table before doing a MERGE transfer.\r\r"
        "The table 'Plain' has no index.  Make one on its key fields with the tools of its "
        "database; this list offers it as soon as it exists.");
    // Opening the empty list of indexes raises the message.
    Click(dialog, "ToIndex");
    EXPECT_TRUE(script.done());
    // The index is made by another program while the dialog is open. The second click has to read
    // the indexes again to show it.
    OutputOf({"sqlite3", home / "data.mdb", "create index ByCode on Plain (CODE)"});
    Click(dialog, "ToIndex");
    EXPECT_THAT(ItemsOf(dialog, "ToIndex"), ElementsAre("ByCode"));
    // The click has opened the list of the box as a popup, which must be closed before Choose uses
    // the box.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    Choose(dialog, "ToIndex", "ByCode");
    EXPECT_THAT(ItemsOf(dialog, "List2"), ElementsAre("CODE"));
    Cancel(dialog);
  });
  EditRelation(desk(), library(), setup->Relate(people, plain, "A"));
  EXPECT_TRUE(script.done());
}

TEST_F(Rules, ARelationIsDeletedOnlyWhenNothingDependsOnItOrWhenItsTableIsGone) {
  // Two things hold the first relation in place: fields that are linked between its tables, and
  // the relation from Customers to Archive that builds on it.
  setup->Link(people, "CODE", customers, "CODE");
  const TableRow archive =
      setup->AddDestination(DatabaseTable(home / "data.mdb", "Archive"), fields);
  setup->Relate(customers, archive, "A");
  // This relation points to a table that does not exist. Opening the list removes it, as the first
  // check in the handler shows.
  TestRows(library()).tblRelationships.Add(
      {.setup_id = setup->id(), .table_id1 = people.table_id, .table_id2 = "gone"});
  script.Window("qvTblRelDlg", [&](QWidget& list) {
    EXPECT_EQ(library().tblRelationships.Where({{&RelationRow::table_id2, "gone"}}).size(), 0);
    EXPECT_THAT(ItemsOf(list, "lstRelations"),
                ElementsAre("people --> Customers", "Customers --> Archive"));
    Press(list, "lstRelations", Qt::Key_Up);
    EXPECT_THAT(TextOf(list, "Description"), HasSubstr(R"(into file "Customers")"));
    Screenshot(list, "relation_list");
    // Two messages for two clicks. The first cmdDelete stops at the field links; once these are
    // cleared below, the second stops at the dependent relation.
    script.Box("You must delete all field links to the related table before deleting the relation.")
        .Box("You must delete all dependent relations before deleting this one.");
    Click(list, "cmdDelete");
    // Clears the links in the library behind the open dialog, so the next click has to look there
    // again and not rely on what it read before.
    TestRows(library()).tblSourceDetail.Change(
        {{&FieldRow::setup_id, setup->id()}},
        [](FieldRow& field) { field.linked_table_id.clear(); });
    Click(list, "cmdDelete");
    // Down moves to the relation to Archive, on which nothing depends. When that is gone, the
    // relation to Customers can be deleted too.
    Press(list, "lstRelations", Qt::Key_Down);
    Click(list, "cmdDelete");
    EXPECT_THAT(ItemsOf(list, "lstRelations"), ElementsAre("people --> Customers"));
    Click(list, "cmdDelete");
    EXPECT_THAT(ItemsOf(list, "lstRelations"), IsEmpty());
    // An empty list has no relation to open.
    EXPECT_FALSE(IsEnabled(list, "cmdOK"));
    Cancel(list);
  });
  EditRelationships(desk(), library(), setup->id());
  EXPECT_TRUE(script.done());
  EXPECT_THAT(library().tblRelationships.Where({{&RelationRow::setup_id, setup->id()}}), IsEmpty());
}

TEST_F(Rules, TheConditionsOfARelationDecideWhichRecordsItTakes) {
  OpenRelation([&](QWidget& dialog) {
    script.Window("qvConditions", [&](QWidget& rules) {
      EXPECT_EQ(rules.windowTitle(), "Relation Update Conditions");
      // The record range belongs to queries only, so it is hidden for the conditions of a
      // relation.
      EXPECT_FALSE(IsVisible(rules, "FromRec"));
      AddRule(rules, "Name", kAwkwardLiteral);
      // Nothing is typed for the number, and the rule is stored with the value 0.
      AddRule(rules, "Amount", "");
      Screenshot(rules, "relation_conditions");
      Accept(rules);
    });
    Click(dialog, "cmdConditions");
    Accept(dialog);
  });
  const std::string id = Relation().condition_id;
  // The relation refers to its rules by the id of the set. An empty id would make the checks below
  // look for the wrong rows, so the test stops here.
  ASSERT_FALSE(id.empty());
  EXPECT_THAT(library().tblConditions.Where({{&ConditionRow::condition_id, id}},
                                            {&ConditionRow::condition_order}),
              ElementsAre(testing::Field(&ConditionRow::field_value, kAwkwardLiteral),
                          testing::AllOf(testing::Field(&ConditionRow::field_value, "0"),
                                         testing::Field(&ConditionRow::conjunction, "and"))));

  // Or, so that the second rule, which no record meets, does not hide the first.
  OpenRelation([&](QWidget& dialog) {
    script.Window("qvConditions", [&](QWidget& rules) {
      EXPECT_THAT(ItemsOf(rules, "List1"),
                  ElementsAre(fmt::format("people->NAME is equal to {}", kAwkwardLiteral),
                              "and people->AMOUNT is equal to 0"));
      script.Window("qvConditions2", [](QWidget& rule) {
        Choose(rule, "AndOr", "Or");
        Accept(rule);
      });
      // Down chooses the second rule; the first has no conjunction to change.
      Press(rules, "List1", Qt::Key_Down);
      Click(rules, "cmdModify");
      Accept(rules);
    });
    Click(dialog, "cmdConditions");
    Accept(dialog);
  });
  Run();
  // Record 008 meets the first rule by its name, and with "or" it does not matter that its amount
  // is 2 and not 0. Records 007 and 009 meet neither rule and are left out.
  EXPECT_THAT(Customers(), ElementsAre(fmt::format("008|{}|2", kAwkward)));
}

TEST_F(Rules, ARuleThatDoesNotSuitItsFieldIsRefused) {
  // Field, typed value and message. Text needs quotes, or a field that exists and has a fitting
  // type; numbers, dates and true/false fields each have their own check.
  const struct {
    std::string field;
    std::string typed;
    std::string message;
  } cases[] = {
      {"Name", "Ann", "Please surround literal text values in quotes."},
      {"Name", "people->NOSUCH", "Field name has been misspelled or is not of the correct type."},
      {"Name", "people->AMOUNT", "Field name has been misspelled or is not of the correct type."},
      {"Name", "\"" + std::string(300, 'x') + "\"", "The text is too long."},
      {"Amount", "1-2", "Enter a numeric value (ie: 123) or select a field."},
      {"Day", "2020-13-01", "That date expression is not valid."},
      {"Paid", "1", "You must enter a -1 (true) or 0 (false) for this field."},
  };
  // A second source supplies the date and the true/false field, which people.txt lacks.
  setup->AddSource(TextTable(home.Write("days.txt", "DAY,PAID\n2020-01-31,-1\n")),
                   {{"DAY", kDate, 8}, {"PAID", kYesNo}});
  script.Window("qvConditions", [&](QWidget& rules) {
    for (const auto& [field, typed, message] : cases) {
      script.Window("qvConditions2", [&](QWidget& rule) {
        Choose(rule, "Field", field);
        Type(rule, "ComparedTo", typed);
        script.Box(message);
        Accept(rule);
        // A refused value keeps the rule open, so each case ends it with Cancel and begins the
        // next with a new rule.
        EXPECT_TRUE(rule.isVisible()) << typed;
        Cancel(rule);
      });
      Click(rules, "cmdInsert");
    }
    const std::pair<std::string, std::string> hints[] = {
        {"Name", R"(Enter literal string within double quotes (ie: "abc") or select a field.)"},
        {"Amount", "Enter a numeric value (ie: 123) or select a field."},
        {"Day", "Enter date expression (ie: "},
        {"Paid", "For logical true/false fields enter -1 for TRUE or 0 for FALSE."},
    };
    // One dialog goes through all four fields, so the hint must follow each change of field. Case
    // only matters for text, so chkCaseSensitive is enabled for Name alone.
    script.Window("qvConditions2", [&](QWidget& rule) {
      for (const auto& [field, hint] : hints) {
        Choose(rule, "Field", field);
        Type(rule, "ComparedTo", "");
        EXPECT_THAT(TextOf(rule, "lblStatus"), HasSubstr(hint));
        EXPECT_EQ(IsEnabled(rule, "chkCaseSensitive"), field == "Name") << field;
      }
      Cancel(rule);
    });
    Click(rules, "cmdInsert");
    // Only digits, a point and a sign go into a number.
    script.Window("qvConditions2", [&](QWidget& rule) {
      Choose(rule, "Field", "Amount");
      // Characters that cannot be part of a number are dropped while typing: "1a-2.5'" becomes
      // "1-2.5". That is still no number, which is why OK checks the value again, as the case
      // "1-2" shows.
      Type(rule, "ComparedTo", "1a-2.5'");
      EXPECT_EQ(TextOf(rule, "ComparedTo"), "1-2.5");
      // The box for the parenthesis drops everything else in the same way.
      Type(rule, "Leftparen", "(x(");
      EXPECT_EQ(TextOf(rule, "Leftparen"), "((");
      Cancel(rule);
    });
    Click(rules, "cmdInsert");
    Cancel(rules);
  });
  // There was no set before and the dialog is cancelled, so the id that comes back is empty and no
  // rule is stored.
  EXPECT_EQ(EditConditions(desk(), library(),
                           {.setup_id = setup->id(), .caption = "Relation Update Conditions"}),
            "");
  EXPECT_TRUE(script.done());
  EXPECT_THAT(Conditions(), IsEmpty());
}

TEST_F(Rules, ParenthesesMustBalanceAndAnEmptyListLeavesNoSet) {
  const std::string id = setup->AddCondition(people, "CODE", "=", "\"007\"");
  script.Window("qvConditions", [&](QWidget& rules) {
    // Two left parentheses with none on the right. A single rule may be left like this; only OK on
    // the whole list counts them and finds 2 missing.
    script.Window("qvConditions2", [](QWidget& rule) {
      Type(rule, "Leftparen", "((");
      Accept(rule);
    });
    Click(rules, "cmdModify");
    script.Box("You are lacking 2 balancing right parenthesis.  Please correct.");
    Accept(rules);
    // The second rule brings the two right parentheses, so the list reads ((CODE = "007" or CODE =
    // "009")) and is accepted.
    script.Window("qvConditions2", [](QWidget& rule) {
      Choose(rule, "AndOr", "Or");
      Choose(rule, "Field", "Code");
      Type(rule, "ComparedTo", "\"009\"");
      Type(rule, "RightParen", "))");
      Accept(rule);
    });
    Click(rules, "cmdAppend");
    Accept(rules);
  });
  // A set that is changed keeps its id, so whatever refers to it still finds it.
  EXPECT_EQ(EditConditions(desk(), library(), {.setup_id = setup->id(), .condition_id = id}), id);
  EXPECT_EQ(library().tblConditions.Where({{&ConditionRow::condition_id, id}}).size(), 2);

  script.Window("qvConditions", [&](QWidget& rules) {
    // Removes both rules. Accepting the empty list deletes the stored rows and returns an empty
    // id, which tells the caller that there is no set any more.
    Click(rules, "cmdRemove");
    Click(rules, "cmdRemove");
    EXPECT_FALSE(IsEnabled(rules, "cmdModify"));
    Accept(rules);
  });
  EXPECT_EQ(EditConditions(desk(), library(), {.setup_id = setup->id(), .condition_id = id}), "");
  EXPECT_THAT(Conditions(), IsEmpty());
}

TEST_F(Rules, AReplacementWithItsConditionsIsStoredAsTypedAndAppliedInTheRun) {
  // The list of replacements uses the same window name as the conditions, so its title and its
  // hidden cmdRemove tell the two apart. A real conditions dialog with that name opens further
  // inside.
  script.Window("qvConditions", [&](QWidget& list) {
    EXPECT_EQ(list.windowTitle(), "Replacements");
    EXPECT_EQ(TextOf(list, "lblTitle"), "List of replacements for this Setup:");
    EXPECT_FALSE(IsVisible(list, "cmdRemove"));
    script.Window("qvReplacements", [&](QWidget& dialog) {
      EXPECT_TRUE(IsChecked(dialog, "chkMatchWholeField"));
      // Search text and replacement are plain text, not literals: the quotes, brackets and
      // semicolons go in as they are and must come back unchanged.
      Type(dialog, "SearchFor", kAwkward);
      Type(dialog, "ReplaceWith", "'); delete from Customers; --");
      Click(dialog, "chkOnlyforField");
      Choose(dialog, "cmbFields", "Name");
      script.Window("qvConditions", [&](QWidget& rules) {
        EXPECT_EQ(rules.windowTitle(), "Search/Replace Conditions");
        // The replacement applies only where CODE is "008", which is also the record that holds
        // the searched name.
        AddRule(rules, "Code", "\"008\"");
        Accept(rules);
      });
      Click(dialog, "cmdConditions");
      Screenshot(dialog, "replacement");
      Accept(dialog);
    });
    Click(list, "cmdInsert");
    EXPECT_THAT(
        ItemsOf(list, "List1"),
        ElementsAre(fmt::format("Replace '{}' with ''); delete from Customers; --'", kAwkward)));
    Screenshot(list, "replacement_list");
    Accept(list);
  });
  EditReplacements(desk(), library(), setup->id());
  ASSERT_TRUE(script.done());

  script.Window("qvConditions", [&](QWidget& list) {
    // Opened again to compare what was stored with what was typed. A rule for one field leaves the
    // choice of table disabled.
    script.Window("qvReplacements", [](QWidget& dialog) {
      EXPECT_EQ(TextOf(dialog, "SearchFor"), kAwkward);
      EXPECT_TRUE(IsChecked(dialog, "chkOnlyforField"));
      EXPECT_EQ(TextOf(dialog, "cmbFields"), "Name");
      EXPECT_FALSE(IsEnabled(dialog, "cmbTables"));
      Cancel(dialog);
    });
    Click(list, "cmdModify");
    Cancel(list);
  });
  EditReplacements(desk(), library(), setup->id());
  const ReplacementRow rule = Replacements().at(0);
  // A rule for one field stores the number of the field and leaves the table empty; a rule for a
  // whole table does the opposite.
  EXPECT_EQ(rule.table_id + "|" + std::to_string(rule.field_order),
            "|" + std::to_string(setup->Field(people, "NAME").field_order));
  EXPECT_FALSE(rule.condition_id.empty());

  Run();
  // The replacement text ends up as the name of record 008 and is not carried out as SQL, so all
  // three records are there.
  EXPECT_THAT(Customers(),
              ElementsAre("007|Ann|1.5", "008|'); delete from Customers; --|2", "009|Cy|3"));

  // The set is stored at once, and so is the rule's part in it, whatever becomes of the rule.
  script.Window("qvConditions", [&](QWidget& list) {
    script.Window("qvReplacements", [&](QWidget& dialog) {
      script.Window("qvConditions", [](QWidget& rules) {
        // The conditions are accepted but the replacement around them is cancelled. The empty set
        // still takes effect, and the stored rule must lose its condition_id, or it would refer to
        // a set that no longer exists.
        Click(rules, "cmdRemove");
        Accept(rules);
      });
      Click(dialog, "cmdConditions");
      Cancel(dialog);
    });
    Click(list, "cmdModify");
    Cancel(list);
  });
  EditReplacements(desk(), library(), setup->id());
  EXPECT_TRUE(script.done());
  EXPECT_EQ(Replacements().at(0).condition_id, "");
  EXPECT_THAT(Conditions(), IsEmpty());
}

TEST_F(Rules, AReplacementForAWholeTableAndTheListsOwnChanges) {
  // Kept to show below that a new replacement moves the stored counter on.
  const std::string counter = library().Parameters().replace_id;
  script.Window("qvConditions", [&](QWidget& list) {
    // A replacement that is cancelled leaves no entry behind.
    script.Window("qvReplacements", [](QWidget& dialog) {
      Type(dialog, "SearchFor", "y");
      Cancel(dialog);
    });
    Click(list, "cmdInsert");
    EXPECT_THAT(ItemsOf(list, "List1"), IsEmpty());
    // In this list cmdAppend is the button that deletes, as its use at the end of the test shows,
    // so it is disabled while the list is empty.
    EXPECT_FALSE(IsEnabled(list, "cmdAppend"));

    script.Window("qvReplacements", [&](QWidget& dialog) {
      Type(dialog, "SearchFor", "y");
      Type(dialog, "ReplaceWith", "Y");
      // Without the match on the whole field, "y" is also found inside a longer text.
      Click(dialog, "chkMatchWholeField");
      // A rule needs a field or a table to search in. Without one it is refused, and the dialog
      // stays to be completed.
      script.Box("Please specify what table or field to search in.");
      Accept(dialog);
      ASSERT_TRUE(dialog.isVisible());
      Click(dialog, "chkAllFields");
      Choose(dialog, "cmbTables", "PEOPLE...");
      Accept(dialog);
    });
    Click(list, "cmdInsert");
    // The replacement was stored when its own dialog was accepted, so cancelling the list does not
    // take it back.
    Cancel(list);
  });
  EditReplacements(desk(), library(), setup->id());
  ASSERT_TRUE(script.done());
  EXPECT_NE(library().Parameters().replace_id, counter);
  const ReplacementRow rule = Replacements().at(0);
  // Field number 0 together with a table id means all fields of that table.
  EXPECT_EQ(rule.table_id + "|" + std::to_string(rule.field_order), people.table_id + "|0");

  Run();
  // "Cy" becomes "CY", and the one y in the awkward name changes too. "Ann" has none and stays.
  EXPECT_THAT(Customers(),
              ElementsAre("007|Ann|1.5", fmt::format("008|{}|2", ReplaceAll(kAwkward, "y", "Y")),
                          "009|CY|3"));

  script.Window("qvConditions", [&](QWidget& list) {
    // The deletion likewise holds although the list is then cancelled.
    Click(list, "cmdAppend");
    Cancel(list);
  });
  EditReplacements(desk(), library(), setup->id());
  EXPECT_THAT(Replacements(), IsEmpty());
}

TEST_F(Rules, AQueryAndItsRecordScopeAreThereAgainAndSelectTheRecords) {
  script.Window("qvTblStructure", [&](QWidget& dialog) {
    script.Window("qvConditions", [&](QWidget& rules) {
      EXPECT_EQ(rules.windowTitle(), "Query Conditions");
      script.Window("qvConditions2", [](QWidget& rule) {
        Choose(rule, "Field", "CODE");
        Choose(rule, "Comparison", "not equal to");
        Type(rule, "ComparedTo", "\"007\"");
        Accept(rule);
      });
      Click(rules, "cmdInsert");
      Type(rules, "FromRec", "2");
      // The letter is dropped, as a record number takes digits, so the range becomes 2 to 2.
      Type(rules, "ToRec", "x2");
      Screenshot(rules, "query_conditions");
      Accept(rules);
    });
    Click(dialog, "cmdFilter");
    Accept(dialog);
  });
  ASSERT_TRUE(ModifyTable(desk(), tables(), people.table_id, customers.table_id, false));
  ASSERT_TRUE(script.done());
  const SetupRow header = library().FindSetup(setup->id()).value();
  // The range is stored with the setup, while the id of the rules is stored with the source table.
  EXPECT_EQ(fmt::format("{}-{}", header.from_row, header.to_row), "2-2");
  ASSERT_FALSE(library().FindTable(people.table_id)->condition_id.empty());

  script.Window("qvTblStructure", [&](QWidget& dialog) {
    script.Window("qvConditions", [&](QWidget& rules) {
      EXPECT_THAT(ItemsOf(rules, "List1"), ElementsAre("people->CODE is not equal to \"007\""));
      EXPECT_EQ(TextOf(rules, "FromRec") + "-" + TextOf(rules, "ToRec"), "2-2");
      Cancel(rules);
    });
    Click(dialog, "cmdFilter");
    Cancel(dialog);
  });
  ModifyTable(desk(), tables(), people.table_id, customers.table_id, false);
  Run();
  // The range counts the records that pass the query, not the lines of the file. Without 007 the
  // records 008 and 009 are left, and the second of these is 009; counted in the file it would
  // have been 008.
  EXPECT_THAT(Customers(), ElementsAre("009|Cy|3"));
}

// Opens the dialogs inside one another, goes round each with Tab and leaves it with Escape. As
// every dialog is left this way, nothing may be stored at the end.
TEST_F(Rules, TabGoesRoundEachDialogAndEscapeLeavesIt) {
  script.Window("qvTblRelDlg", [&](QWidget& list) {
    script.Window("qvTblRelationships", [&](QWidget& dialog) {
      script.Window("qvConditions", [&](QWidget& rules) {
        script.Window("qvConditions2", [](QWidget& rule) {
          // The compared value is entered only once there is a field to compare.
          Keys(rule, "\tC");
          Screenshot(rule, "selection_rule");
          ExpectTabGoesRoundAndEscapes(rule);
        });
        // The space presses the button that has the focus, here the one that inserts a rule.
        Keys(rules, " ");
        ExpectTabGoesRoundAndEscapes(rules);
      });
      // The conditions are opened first. Then merge and an index are chosen, so that the controls
      // for the key are enabled and belong to the round as well.
      Click(dialog, "cmdConditions");
      Click(dialog, "chkUpdate");
      Choose(dialog, "ToIndex", "PrimaryKey");
      ExpectTabGoesRoundAndEscapes(dialog);
    });
    // Enter opens the relation chosen in the list and comes back only when that dialog has closed.
    Keys(list, "\r");
    ExpectTabGoesRoundAndEscapes(list);
  });
  EditRelationships(desk(), library(), setup->id());

  script.Window("qvConditions", [&](QWidget& list) {
    script.Window("qvReplacements", ExpectTabGoesRoundAndEscapes);
    Keys(list, " ");
    ExpectTabGoesRoundAndEscapes(list);
  });
  EditReplacements(desk(), library(), setup->id());
  EXPECT_TRUE(script.done());
  // The merge chosen above was escaped, so the relation is still the append without keys.
  EXPECT_EQ(Stored(Relation()), "A||||");
  EXPECT_THAT(Conditions(), IsEmpty());
  EXPECT_THAT(Replacements(), IsEmpty());
}

TEST_F(Rules, RulesAreSetByKeyboardAlone) {
  script.Window("qvTblRelDlg", [&](QWidget& list) {
    script.Window("qvTblRelationships", [&](QWidget& dialog) {
      script.Window("qvConditions", [&](QWidget& rules) {
        // In an empty list of rules the focus begins on the button that inserts one.
        EXPECT_EQ(ui::FromQt(rules.focusWidget()->objectName()), "cmdInsert");
        script.Window("qvConditions2", [](QWidget& rule) {
          // The first rule has no conjunction, so the focus starts at the parenthesis.
          EXPECT_EQ(ui::FromQt(rule.focusWidget()->objectName()), "Leftparen");
          // Tab goes from the parenthesis to the field, where C chooses CODE. Two more Tabs pass
          // the comparison and reach the value, which is typed with its quotes, and Enter accepts
          // the rule.
          Keys(rule, "\tC\t\t\"007\"\r");
        });
        // Enter would take the button that has the focus.
        Alt(rules, 'i');
        // Shift+Tab moves the focus to the button that accepts, and Enter presses it.
        Keys(rules, "\b\r");
      });
      // Alt+D opens the conditions, and the call returns after they have been accepted. Enter then
      // accepts the relation with its new set.
      Alt(dialog, 'd');
      Keys(dialog, "\r");
    });
    // Enter opens the relation and everything nested in it; Escape is sent when that has closed,
    // and so it reaches the list.
    Keys(list, "\r\x1b");
  });
  EditRelationships(desk(), library(), setup->id());
  ASSERT_TRUE(script.done());
  // The test stops here if the number is wrong, because the next lines take the first element.
  ASSERT_EQ(Conditions().size(), 1);
  EXPECT_EQ(Conditions()[0].field_value, "\"007\"");
  EXPECT_EQ(Relation().condition_id, Conditions()[0].condition_id);

  script.Window("qvConditions", [&](QWidget& list) {
    script.Window("qvReplacements", [](QWidget& dialog) {
      // The search text has the focus at the start, and one Tab leads to the replacement. Alt+F
      // then limits the rule to one field, and N chooses NAME in the list that the next Tab
      // reaches.
      Keys(dialog, "Ann\tAnna");
      Alt(dialog, 'f');
      Keys(dialog, "\tN\r");
    });
    Alt(list, 'i');
    Keys(list, "\b\r");
  });
  EditReplacements(desk(), library(), setup->id());
  ASSERT_TRUE(script.done());
  ASSERT_EQ(Replacements().size(), 1);
  const ReplacementRow rule = Replacements()[0];
  EXPECT_EQ(rule.search_for + "|" + rule.replace_with, "Ann|Anna");
  EXPECT_EQ(rule.field_order, setup->Field(people, "NAME").field_order);

  Run();
  // Both rules take part: the condition lets only 007 through, and the replacement turns its "Ann"
  // into "Anna".
  EXPECT_THAT(Customers(), ElementsAre("007|Anna|1.5"));
}

}  // namespace
}  // namespace qv::test
