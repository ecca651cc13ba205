// The Field Properties dialog, driven with clicks and keys; what it stores is then run.

#include "main/dialogs/field_properties.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "platform/system/date_time.h"
#include "platform/system/text.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Texts = std::vector<std::string>;
using Action = std::function<void(QWidget&)>;

constexpr char kDialog[] = "qvFieldProperties";

db::FieldDef Text(std::string name) { return {std::move(name), db::FieldType::kText, 40}; }

// Drags the field with the left button from the outline onto the value box.
void Drag(QWidget& dialog, std::string_view field) {
  Choose(dialog, "Outline1", field);
  auto& outline = Find<QTreeWidget>(dialog, "Outline1");
  const QPoint from = outline.visualItemRect(outline.currentItem()).center();
  QWidget& box = Find(dialog, "FieldExpression");
  const QPoint onto = outline.viewport()->mapFromGlobal(box.mapToGlobal(box.rect().center()));
  QTest::mousePress(outline.viewport(), Qt::LeftButton, {}, from);
  // A short move comes before the jump to the box: 12 pixels is more than Qt's default distance of
  // 10 for a press to count as a drag.
  QTest::mouseMove(outline.viewport(), from + QPoint(0, 12));
  QTest::mouseMove(outline.viewport(), onto);
  QTest::mouseRelease(outline.viewport(), Qt::LeftButton, {}, onto);
}

// Started before the setup is built.
struct StartedProgram : ProgramFixture {
  // Base classes are constructed before members, so the library is there when `setup{library(),
  // "FIELDS"}` is initialised. Calling Start in the body of the FieldProperties constructor would
  // be too late for that.
  StartedProgram() { Start("[RUNWINDOW][NOCONFIRM]"); }
};

// Builds a setup that copies a two-record text file to another, then changes single fields through
// the dialog and checks both the stored rows and the records of a real run. A test hands Edit or
// Add an action that works the open dialog and must also close it. It then reads the row with
// Stored, links a new calculated field if its value is to be seen, and calls Run. Windows and
// message boxes are put in the script before the click or call that brings them up.
class FieldProperties : public testing::Test, public StartedProgram {
 protected:
  FieldProperties() {
    source = setup.AddSource(TextTable(home.Write("in.txt",
                                                  "CODE,NAME,CITY\n\"0042\",\"ann lee\",\"Rome\"\n"
                                                  "\"0107\",\"bob\",\"Oslo\"\n")),
                             {Text("CODE"), Text("NAME"), Text("CITY")});
    TableRow out = TextTable(home.Write("out.txt", ""));
    // With no header line and no surrounding quotes, each output line is just the values joined by
    // commas, which is the form the tests compare with.
    out.first_row_fields = false;
    out.surround_char = "";
    destination = setup.AddDestination(
        out, {Text("CODE"), Text("NAME"), Text("CITY"), {"LABEL", db::FieldType::kText, 120}});
    // LABEL has no source field of the same name and stays unlinked. That is why expected records
    // end in a comma, as in "0042,ann lee,Rome,", until a test links a calculated field to it.
    setup.LinkSameNames(source, destination);
    setup.Relate(source, destination, "A");
  }

  FieldRow Stored(std::string_view alias) const { return setup.Field(source, alias); }

  // The action is scripted first because EditField returns only when the dialog has closed. The
  // result is true when the action ends with OK or Return, and false when it ends with Cancel or
  // Escape.
  bool Edit(std::string_view alias, Action action) {
    script.Window(kDialog, std::move(action));
    return EditField(desk(), library(), Stored(alias));
  }

  // Makes, through the Conditions dialog, the condition set that NAME is "bob".
  void MakeConditionOnName(QWidget& dialog) {
    script.Window("qvConditions", [&](QWidget& conditions) {
      EXPECT_EQ(conditions.windowTitle(), "Field Update Conditions");
      script.Window("qvConditions2", [](QWidget& rule) {
        Choose(rule, "Field", "Name");
        Type(rule, "ComparedTo", "\"bob\"");
        Click(rule, "cmdOK");
      });
      Click(conditions, "cmdInsert");
      Click(conditions, "cmdOK");
    });
    Click(dialog, "cmdConditions");
  }

  // Works as Edit does, but for a new field of the source table. The field is stored with "()"
  // after its alias, so "Label" typed in the dialog is found as "Label()"; an alias typed with the
  // brackets, such as "Asked()", is kept as it is.
  bool Add(Action action) {
    script.Window(kDialog, std::move(action));
    return AddCalculatedField(desk(), library(), source);
  }

  Texts Run() {
    script.Box("Transfer COMPLETE.");
    EXPECT_TRUE(runtime().RunSetup(setup.id()));
    Texts lines = Split(home.Read("out.txt"), "\r\n");
    // The last record ends in a line break too, so splitting "a\r\nb\r\n" gives "a", "b" and an
    // empty text, which is dropped. Only one is removed, so a blank record before it would still
    // show up.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  SetupBuilder setup{library(), "FIELDS"};
  TableRow source;
  TableRow destination;
  Script script;
};

TEST_F(FieldProperties, WhatIsSetOnEachTabIsStoredAndDoesItInARun) {
  struct Case {
    const char* name;
    const char* field;
    Action set;
    Texts records;
  };
  // Each case sets one option on one field and lists the whole output, so a change that spills
  // over to another column or record fails as well.
  const Case cases[] = {
      {"uppercase",
       "NAME",
       [](QWidget& d) { Click(d, "Check3D5"); },
       {"0042,ANN LEE,Rome,", "0107,BOB,Oslo,"}},
      {"propercase",
       "NAME",
       [](QWidget& d) { Click(d, "Check3D7"); },
       {"0042,Ann Lee,Rome,", "0107,Bob,Oslo,"}},
      {"positions",
       "NAME",
       [](QWidget& d) {
         // Positions count from 1 and include both ends: 5 to 7 of "ann lee" is "lee", while "bob"
         // has only three characters and gives an empty value, not an error.
         Type(d, "StartPos", "x5");  // the letter is refused
         Type(d, "EndPos", "7");
       },
       {"0042,lee,Rome,", "0107,,Oslo,"}},
      {"leading zeros",
       "CODE",
       [](QWidget& d) { Click(d, "Check3D3"); },
       {"42,ann lee,Rome,", "107,bob,Oslo,"}},
      {"range skips",
       "NAME",
       [](QWidget& d) {
         // "ann lee" sorts before "b", so its whole record is left out of the output; "bob" sorts
         // after it and stays.
         Type(d, "FromRange", "b");
         Click(d, "Check3D11");
       },
       {"0107,bob,Oslo,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldRow before = Stored(c.field);
    ASSERT_TRUE(Edit(c.field, [&](QWidget& dialog) {
      c.set(dialog);
      Press(dialog, Qt::Key_Return);
    }));
    EXPECT_EQ(Run(), c.records);
    // The row as it was before the edit is put back, so that options do not add up from case to
    // case: uppercase and propercase both work on NAME. The output is emptied too, so a run that
    // writes nothing cannot pass on old records.
    TestRows(library()).tblSourceDetail.Save(before);
    home.Write("out.txt", "");
  }
}

TEST_F(FieldProperties, ACalculatedFieldIsBuiltFromTheOutlineAndLiteralsAreKeptExactly) {
  ASSERT_TRUE(Add([&](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "lblFieldAlias"), "Calculated Field Name");
    Type(dialog, "FieldAlias", "Label");
    Drag(dialog, "In\\Name");
    // Type replaces what the box holds, so the text left by the drag is read and put in front of
    // the literal. The literal holds a plus sign, brackets, a semicolon and doubled quotes, which
    // would break the formula if they were read as part of it.
    Type(dialog, "FieldExpression",
         TextOf(dialog, "FieldExpression") + R"(+" + it's ""x"" [y]; drop table t; + ")");
    DoubleClick(dialog, "Outline1", "In\\City");
    // A double click on the table itself only brings this message. The expression checked below
    // shows that nothing was added to it.
    script.Box("You selected a table!");
    DoubleClick(dialog, "Outline1", "In");
    Screenshot(dialog, "field_properties_basic");
    Click(dialog, "cmdOK");
  }));
  const FieldRow label = Stored("Label()");
  // The stored formula refers to fields by their order number, not by alias. In the format string
  // `[{{{}}}]` the doubled braces stand for single ones, so order number 2 gives `[{2}]`. The
  // blanks inside the literal are kept.
  EXPECT_EQ(label.field_name,
            fmt::format(R"([{{{}}}]+" + it's ""x"" [y]; drop table t; + "+[{{{}}}])",
                        Stored("NAME").field_order, Stored("CITY").field_order));
  EXPECT_TRUE(label.calculated);
  EXPECT_TRUE(label.must_format);
  setup.Link(source, "Label()", destination, "LABEL");
  // In the output each doubled quote has become a single one, so `""x""` is written as `"x"`, and
  // the plus signs inside the literal are plain text.
  EXPECT_THAT(Run(),
              ElementsAre(R"(0042,ann lee,Rome,ann lee + it's "x" [y]; drop table t; + Rome)",
                          R"(0107,bob,Oslo,bob + it's "x" [y]; drop table t; + Oslo)"));

  // Opening the field again turns the order numbers back into table and field aliases, with the
  // literal still in its doubled-quote form.
  EXPECT_FALSE(Edit("Label()", [](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FieldExpression"),
              R"(In->Name+" + it's ""x"" [y]; drop table t; + " + In->City)");
    Press(dialog, Qt::Key_Escape);
  }));
}

// Each is typed into a new calculated field; the dialog stays open, and Cancel stores nothing.
TEST_F(FieldProperties, FaultyEntriesAreRefusedWithAMessage) {
  // This field is there for the "twice" case: an alias counts as used even when it differs in case
  // and lacks the brackets. It has to be added before the fields are counted.
  setup.AddCalculated(source, "Twice()", "[{2}]+[{2}]");
  struct Case {
    const char* alias;
    const char* expression;
    // Runs after the alias and the expression are typed and before OK, for faults that lie in
    // another option of the dialog.
    Action more;
    const char* message;
  };
  const Action none = [](QWidget&) {};
  const Case cases[] = {
      {"A", "In->Name ++ In->City", none, "did not include two plus signs in a row"},
      {"A", "Name", none, "Please specify one or more valid table and field aliases."},
      // The destination's field of that alias is not a source field.
      {"A", "Out->Name", none, "Field alias 'Name' in field expression was not found."},
      {"A", "Nowhere->Name", none, "Table alias 'Nowhere' was not found."},
      {"A", "In->", none, "Please specify a valid field expression."},
      {"A", R"(In->Name + "it"s")", none, "is not complete"},
      {"A", R"("open + In->Name)", none, "is not complete"},
      {"A", "CHR(300)", none, "is not complete"},
      {"", "In->Name", none, "Please enter a unique name for this calculation."},
      {"twice", "In->Name", none, "That field alias has already been used."},
      {"A", "", none, "Please specify a Calculated field expression:."},
      {"A", "In->Name", [](QWidget& d) { Type(d, "ExtendedFunctions", "ParseCity(x)"); },
       "does not require any parameters!"},
      {"A", "In->Name", [](QWidget& d) { Type(d, "ExtendedFunctions", "ParseCity("); },
       "You must use closing parenthesis with function name."},
      {"A", "In->Name", [](QWidget& d) { Type(d, "ExtendedFunctions", "Nope()"); },
       "The extended function you entered is not valid."},
      {"A", "In->Name", [](QWidget& d) { Choose(d, "SourceDateOrder", "DMY"); },
       "Please enter a destination date order."},
      {"A", "In->Name", [](QWidget& d) { Choose(d, "DestnDateOrder", "MDY"); },
       "Please enter a source date order."},
      {"A", "", [](QWidget& d) { Click(d, "chkIncrementStart"); },
       "Please specify a string to start incrementing from such as: '000000'"},
  };
  const size_t fields = library().FieldsOf(Side::kSource, setup.id()).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_FALSE(Add([&](QWidget& dialog) {
      Type(dialog, "FieldAlias", c.alias);
      Type(dialog, "FieldExpression", c.expression);
      c.more(dialog);
      script.Box(c.message);
      Click(dialog, "cmdOK");
      // The dialog must outlive the refused OK. The Cancel that follows closes it, which makes Add
      // return false and lets the next case start with a new dialog.
      EXPECT_TRUE(IsVisible(dialog, "cmdOK"));
      Click(dialog, "cmdCancel");
    }));
  }
  EXPECT_EQ(library().FieldsOf(Side::kSource, setup.id()).size(), fields);
}

TEST_F(FieldProperties, AFieldIsUpdatedOnlyWhenItsConditionsHold) {
  ASSERT_TRUE(Edit("CITY", [](QWidget& dialog) {
    Click(dialog, "chkIfBlank");
    Click(dialog, "cmdOK");
  }));
  // The option is stored as a fixed marker in the place where the id of a condition set would
  // otherwise stand; an empty id means Always.
  EXPECT_EQ(Stored("CITY").condition_id, "{IFBLANK}");

  // Cancelled with no rule, the set falls back to Always.
  ASSERT_TRUE(Edit("NAME", [&](QWidget& dialog) {
    Click(dialog, "chkIfConditions");
    script.Window("qvConditions", [](QWidget& conditions) { Click(conditions, "cmdCancel"); });
    Click(dialog, "cmdConditions");
    EXPECT_TRUE(IsChecked(dialog, "chkAlways"));
    EXPECT_FALSE(IsEnabled(dialog, "cmdConditions"));
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("NAME").condition_id, "");

  ASSERT_TRUE(Edit("NAME", [&](QWidget& dialog) {
    EXPECT_TRUE(IsChecked(dialog, "chkAlways"));
    Click(dialog, "chkIfConditions");
    MakeConditionOnName(dialog);
    EXPECT_TRUE(IsChecked(dialog, "chkIfConditions"));
    Screenshot(dialog, "field_properties_other");
    Click(dialog, "cmdOK");
  }));
  // A condition that fails leaves only that field empty, and the record is still written. This
  // differs from the range option, which drops the record.
  EXPECT_THAT(Run(), ElementsAre("0042,,Rome,", "0107,bob,Oslo,"));
}

TEST_F(FieldProperties, CancelStoresNothingAndDiscardsTheConditionsItMade) {
  const FieldRow before = Stored("NAME");
  EXPECT_FALSE(Edit("NAME", [&](QWidget& dialog) {
    Click(dialog, "Check3D5");
    Type(dialog, "FromRange", "b");
    Choose(dialog, "SourceDateOrder", "DMY");
    Choose(dialog, "DestnDateOrder", "MDY");
    Screenshot(dialog, "field_properties_formatting");
    Click(dialog, "chkIfConditions");
    // The condition set is confirmed with OK in its own dialog before the outer one is left with
    // Escape, so this checks that cancelling also takes back what the inner dialog had accepted.
    MakeConditionOnName(dialog);
    Press(dialog, Qt::Key_Escape);
  }));
  const FieldRow after = Stored("NAME");
  EXPECT_FALSE(after.upper_case);
  EXPECT_EQ(after.from_range, before.from_range);
  EXPECT_EQ(after.condition_id, before.condition_id);
  EXPECT_TRUE(library().tblConditions.Where({{&ConditionRow::setup_id, setup.id()}}).empty());
  EXPECT_THAT(Run(), ElementsAre("0042,ann lee,Rome,", "0107,bob,Oslo,"));
}

TEST_F(FieldProperties, APhysicalFieldShowsItsSourceLockedAndCannotIncrement) {
  EXPECT_TRUE(Edit("NAME", [&](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "In->Name");
    EXPECT_FALSE(IsEnabled(dialog, "FieldExpression"));
    EXPECT_FALSE(IsEnabled(dialog, "chkUserInputted"));
    EXPECT_EQ(TextOf(dialog, "lblFieldAlias"), "Field Alias");
    // The refused option does not stay chosen: the choice moves to chkExtendedFunctions, which the
    // next steps then use.
    script.Box("Sorry, you must create a calculated field to use this function.");
    Click(dialog, "chkIncrementStart");
    EXPECT_TRUE(IsChecked(dialog, "chkExtendedFunctions"));
    Choose(dialog, "ExtendedFunctions", "Date()");
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Date()}");
    Choose(dialog, "ExtendedFunctions", "ParseCity()");
    Click(dialog, "cmdOK");
  }));
  // For a physical field the function is kept apart from the column: field_name still holds the
  // column, and special_function holds the last function chosen, with no trace of Date().
  EXPECT_EQ(Stored("NAME").field_name, "[NAME]");
  EXPECT_EQ(Stored("NAME").special_function, "ParseCity()");
}

TEST_F(FieldProperties, AnIncrementAndAUserQuestionAreStoredForTheRun) {
  ASSERT_TRUE(Add([](QWidget& dialog) {
    Type(dialog, "FieldAlias", "Number");
    Click(dialog, "chkIncrementStart");
    EXPECT_FALSE(IsEnabled(dialog, "FieldExpression"));
    Type(dialog, "IncrementStart", "0099");
    // Leaving the box with Tab comes before the check that the typed start value shows up in the
    // expression.
    Press(dialog, "IncrementStart", Qt::Key_Tab);
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Increment(0099)}");
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("Number()").increment, "0099");
  EXPECT_EQ(Stored("Number()").field_name, "{Increment(0099)}");
  setup.Link(source, "Number()", destination, "LABEL");

  ASSERT_TRUE(Add([](QWidget& dialog) {
    Type(dialog, "FieldAlias", "Asked()");
    Type(dialog, "FieldExpression", "In->Name");
    Click(dialog, "chkUserInputted");
    // Choosing the question clears the expression typed just before, so the field is stored with
    // an empty field_name and only the question text.
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "");
    Type(dialog, "UserInputted", "Which city?");
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("Asked()").field_name, "");
  EXPECT_EQ(Stored("Asked()").user_inputted, "Which city?");
  setup.Link(source, "Asked()", destination, "CITY");
  script.Input("Which city?", "Bern");
  // The start value itself is not written: 0099 is raised before each record, giving 0100 and 0101
  // with the width of four kept. The one answer, "Bern", fills the city of both records, as
  // Asked() has taken over the link to CITY.
  EXPECT_THAT(Run(), ElementsAre("0042,ann lee,Bern,0100", "0107,bob,Bern,0101"));
}

// DATE() gives the value itself: the value box shows it locked, OK takes it, and another function
// option takes it away again.
TEST_F(FieldProperties, TheDateFunctionIsTakenAndGivesWayToAnIncrement) {
  ASSERT_TRUE(Add([](QWidget& dialog) {
    Type(dialog, "FieldAlias", "Today");
    Press(dialog, Qt::Key_T, Qt::AltModifier);
    Choose(dialog, "ExtendedFunctions", "Date()");
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Date()}");
    EXPECT_FALSE(IsEnabled(dialog, "FieldExpression"));
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("Today()").special_function, "Date()");
  EXPECT_EQ(Stored("Today()").field_name, "{Date()}");
  setup.Link(source, "Today()", destination, "LABEL");
  const std::string today = FormatDate(DateTime::Now(), "yyyy");
  // Only the year is looked for, so the test does not depend on how the function lays out the rest
  // of the date.
  EXPECT_THAT(Run(), ElementsAre(HasSubstr(today), HasSubstr(today)));

  EXPECT_TRUE(Edit("Today()", [](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Date()}");
    Click(dialog, "chkIncrementNext");
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{INCREMENTNEXT()}");
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("Today()").field_name, "{INCREMENTNEXT()}");
  // In a calculated field the increment takes the place of the function in field_name, so
  // special_function must be emptied with it, or the row would hold two sources for one value.
  EXPECT_EQ(Stored("Today()").special_function, "");

  // A physical field keeps its column, and shows it again when the function goes.
  EXPECT_TRUE(Edit("NAME", [](QWidget& dialog) {
    Choose(dialog, "ExtendedFunctions", "Time()");
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Time()}");
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("NAME").field_name, "[NAME]");
  EXPECT_EQ(Stored("NAME").special_function, "Time()");
  EXPECT_TRUE(Edit("NAME", [](QWidget& dialog) {
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "{Time()}");
    Click(dialog, "chkIncrementNext");
    EXPECT_EQ(TextOf(dialog, "FieldExpression"), "In->Name");
    Click(dialog, "cmdOK");
  }));
  EXPECT_EQ(Stored("NAME").special_function, "");
}

// Showing a tab does not make the window grow.
TEST_F(FieldProperties, TheWindowKeepsItsSizeFromTabToTab) {
  EXPECT_FALSE(Edit("NAME", [](QWidget& dialog) {
    const QSize size = dialog.window()->size();
    // At a scale such as 1.5 a size in Qt's pixels is rounded from the screen's: the same window
    // may be a pixel shorter once the window manager has moved it.
    const qreal scale = dialog.devicePixelRatioF();
    // A whole scale such as 2 allows no difference, while 1.5 allows one pixel.
    const int rounding = scale == std::floor(scale) ? 0 : 1;
    // Sizes are compared with the one measured at the start, not with the previous tab's, so
    // growth that adds up over the nine switches goes past the tolerance even if each step is
    // small.
    for (int round = 0; round < 3; ++round) {
      for (const Qt::Key tab : {Qt::Key_F, Qt::Key_T, Qt::Key_B}) {
        Press(dialog, tab, Qt::AltModifier);
        // Lets waiting layout and resize events take effect before the window is measured.
        QApplication::processEvents();
        EXPECT_NEAR(dialog.window()->width(), size.width(), rounding);
        EXPECT_NEAR(dialog.window()->height(), size.height(), rounding);
      }
    }
    Press(dialog, Qt::Key_T, Qt::AltModifier);
    Screenshot(dialog, "field_properties_options");
    Click(dialog, "cmdCancel");
  }));
}

TEST_F(FieldProperties, EachTabTellsWhatItIsFor) {
  EXPECT_FALSE(Edit("NAME", [](QWidget& dialog) {
    EXPECT_THAT(TextOf(dialog, "lblHints"), HasSubstr("drag and drop fields"));
    Press(dialog, Qt::Key_F, Qt::AltModifier);
    EXPECT_THAT(TextOf(dialog, "lblHint2"), HasSubstr("apply towards the field value"));
    Press(dialog, Qt::Key_T, Qt::AltModifier);
    Press(dialog, "FromRange", Qt::Key_Tab);
    EXPECT_THAT(TextOf(dialog, "lblHints3"), HasSubstr("falls within a certain range"));
    Click(dialog, "cmdCancel");
  }));
}

}  // namespace
}  // namespace qv::test
