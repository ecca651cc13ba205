/*
 * Drives forms, boxes, dialogs and the help viewer as a user would, and checks what comes of it.
 * Where a call waits for the user, the test first gives a Script the steps for each window to
 * come; they run during the wait, and the remaining checks follow when the call returns. Sample is
 * the form that several tests share: its handlers append to events, so a test can check their
 * order as well.
 */
#include "platform/forms/forms.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QTest>

#include "platform/forms/boxes.h"
#include "platform/forms/controls.h"
#include "platform/forms/help_viewer.h"
#include "platform/forms/layout.h"
#include "platform/forms/outline.h"
#include "tests/support/places.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::ui {
namespace {

using namespace qv::test;
using testing::ElementsAre;
using testing::HasSubstr;

// The controls are made by the initializers of the fields below, which run before the
// constructor's body, so SetLayout can already place them.
class Sample : public Form {
 public:
  explicit Sample(Forms& forms, Frame frame = Frame::kDialog)
      : Form(forms, {.name = "sample", .caption = "Sample", .width = 6000_twips, .frame = frame}) {
    SetLayout(Column{
        Tabs({{"&Basic", Grid{{"&Name:", txtName}, {"&Size:", Row{txtSize, Stretch()}}}},
              {"&More", Column{cmbKind, chkLoud, lblNote}}}),
        Grow(Group("Fields", Outline1)),
        Row{Stretch(), cmdOK, cmdCancel},
    });
    KeyFilter(txtSize, "0123456789");
    SetKeyButtons(cmdOK, cmdCancel);
    // The click looks up on_ok when it happens, so a test can replace on_ok after the form is
    // built.
    OnClick(cmdOK, [this] { on_ok(); });
    OnClick(cmdCancel, [this] { Hide(); });
    OnClick(cmbKind, [this] { events.push_back("kind " + Text(cmbKind)); });
    OnLostFocus(txtName, [this] { events.push_back("left " + Text(txtName)); });
    On(Outline1, &Outline::itemDoubleClicked, [this] { events.push_back("opened"); });
  }

  void Form_Activate() override { ++activations; }
  bool Form_Unload() override { return may_unload; }
  bool Form_KeyDown(QKeyEvent& key) override {
    if (key.key() == Qt::Key_F2) events.push_back("F2");
    // True keeps the key from the control: Z never reaches a text box, while F2 is noted and
    // passed on.
    return key.key() == Qt::Key_Z;
  }

  QLineEdit* txtName = TextBox("txtName");
  QLineEdit* txtSize = TextBox("txtSize");
  QComboBox* cmbKind = DropDown("cmbKind", {"Text", "Date"});
  QCheckBox* chkLoud = CheckBox("chkLoud", "Loud");
  QLabel* lblNote = Paragraph("lblNote");
  Outline* Outline1 = new Outline("Outline1");
  QPushButton* cmdOK = Button("cmdOK", "OK");
  QPushButton* cmdCancel = Button("cmdCancel", "Cancel");

  Handler on_ok = [this] { events.push_back("ok"); };
  std::vector<std::string> events;
  int activations = 0;
  bool may_unload = true;
};

class FormsTest : public testing::Test {
 protected:
  Forms forms{/*has_display=*/true};
  Script script;
};

TEST_F(FormsTest, HandlersAnswerToTheUserAndNotToTheProgram) {
  Sample form(forms);
  // This choice is the program's own and must leave no event, so the first one expected is the
  // user's "kind Text".
  SetText(form.cmbKind, "DATE");
  script.Window("sample", [&](QWidget& window) {
    Type(window, "txtSize", "1x2");
    Choose(window, "cmbKind", "Text");
    Click(window, "chkLoud");
    Type(window, "txtName", "Zoë");
    Press(window, Qt::Key_F2);
    Press(window, Qt::Key_Return);
    // Escape presses cmdCancel, which hides the form and so ends ShowModal.
    Press(window, Qt::Key_Escape);
  });
  form.ShowModal();

  // "Zoë" arrives as "oë" because Form_KeyDown holds back the Z. Return works the OK button from
  // within txtName, and the field's lost-focus handler still has to run before on_ok.
  EXPECT_THAT(form.events, ElementsAre("kind Text", "F2", "left oë", "ok"));
  // KeyFilter lets only digits through, so "1x2" leaves "12".
  EXPECT_EQ(Text(form.txtSize), "12");
  EXPECT_TRUE(form.chkLoud->isChecked());
  EXPECT_EQ(form.activations, 1);
}

TEST_F(FormsTest, BoxesNestAndShowTheNormalPointer) {
  Sample form(forms);
  // Each click on OK opens an input box and then a question that quotes its answer. Only a Yes
  // hides the form.
  form.on_ok = [&] {
    const auto name = InputBox(forms, "Name?", "", "old");
    if (MessageBox(forms, {.text = *name + "\rSure?", .buttons = Buttons::kYesNo}) ==
        Answer::kYes) {
      form.Hide();
    }
  };
  const auto press_ok = [](QWidget& window) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Click(window, "cmdOK");
  };
  // The first round answers No, so the form stays open and the second script for the same window
  // gets its turn. That one answers Yes and ends the wait.
  script.Window("sample", press_ok).Input("Name?", "<b>").Box("<b>\rSure?", Answer::kNo);
  script.Window("sample", press_ok).Input("Name?", "new").Box("new", Answer::kYes);
  // The hourglass starts before the form is shown: press_ok expects the normal pointer during the
  // wait, and the last check expects the hourglass back afterwards.
  forms.BeginHourglass();
  form.ShowModal();
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormsTest, WhatAHandlerThrowsComesOutOfTheWait) {
  Sample form(forms);
  // The handler throws during the click, yet the exception must reach the caller of ShowModal,
  // with its type kept. Hiding the form lets the wait end.
  form.on_ok = [] { throw 7; };
  script.Window("sample", [&](QWidget& window) {
    Click(window, "cmdOK");
    form.Hide();
  });
  EXPECT_THROW(form.ShowModal(), int);
}

TEST_F(FormsTest, AChildWindowMayRefuseToCloseAndOutlivesItsHandler) {
  QMdiArea workspace;
  workspace.show();
  forms.workspace = &workspace;
  // A QPointer turns null when its object is destroyed, which is how the test sees whether a form
  // still lives.
  const QPointer<Sample> first = &forms.Open<Sample>(forms, Frame::kChild);
  const QPointer<Sample> second = &forms.Open<Sample>(forms, Frame::kChild);
  first->Show();
  second->Show();
  // The stated 6000 twips are 6000 / 15 = 400 pixels.
  EXPECT_GE(first->width(), 400);

  second->may_unload = false;
  // Form_Unload returns false here, so the form has to stay visible.
  second->frame().close();
  EXPECT_TRUE(second->isVisible());

  second->may_unload = true;
  // The form closes itself from its own click handler. Even with events let through by Yield, it
  // must not be destroyed until the handler has returned.
  second->on_ok = [&] {
    second->frame().close();
    forms.Yield();
    EXPECT_FALSE(second.isNull());
  };
  Click(*second, "cmdOK");
  // The closed form is no longer counted as loaded, although its destruction may still be pending;
  // the next line waits for that.
  EXPECT_THAT(forms.Loaded<Sample>(), ElementsAre(first.data()));
  EXPECT_TRUE(WaitFor([&] { return second.isNull(); }));
  // Once when it was shown, and again when closing the second form brought it back to the front.
  EXPECT_EQ(first->activations, 2);
  EXPECT_EQ(workspace.subWindowList().size(), 1);
  // The fixture's forms outlive the local workspace, so the remaining child is destroyed while its
  // workspace still exists.
  forms.DestroyAll();
}

TEST_F(FormsTest, AWindowGrowsWithItsText) {
  Sample form(forms);
  form.Show();
  Click(form, "chkLoud");
  std::string words;
  for (int i = 0; i < 300; ++i) words += "word ";
  SetText(form.lblNote, words);
  // The layout takes up the longer text as events are handled, so the height is awaited rather
  // than read at once.
  EXPECT_TRUE(WaitFor([&] {
    return form.lblNote->height() >= form.lblNote->heightForWidth(form.lblNote->width());
  }));
}

// Content larger than any screen, beside its buttons.
class Large : public Form {
 public:
  Large(Forms& forms, Frame frame, ButtonPlace place)
      : Form(forms, {.name = "large", .caption = "Large", .frame = frame}) {
    Outline1->setMinimumSize(4000, 4000);
    // The Stretch pushes the buttons to the top of a column at the right, or to the right end of a
    // row at the foot.
    SetLayout(Outline1, place,
              place == ButtonPlace::kRight ? Item(Column{cmdOK, cmdCancel, Stretch()})
                                           : Item(Row{Stretch(), cmdOK, cmdCancel}));
  }

  Outline* Outline1 = new Outline("Outline1");
  QPushButton* cmdOK = Button("cmdOK", "OK");
  QPushButton* cmdCancel = Button("cmdCancel", "Cancel");
};

// A dialog's border is fixed, and it is no larger than the screen; its content scrolls and its
// buttons stay in view.
TEST_F(FormsTest, ADialogIsFixedToWhatFitsTheScreen) {
  const struct {
    Frame frame;
    ButtonPlace place;
    bool fixed;
  } cases[] = {{Frame::kDialog, ButtonPlace::kRight, true},
               {Frame::kDialog, ButtonPlace::kFoot, true},
               {Frame::kSizableDialog, ButtonPlace::kFoot, false},
               {Frame::kWindow, ButtonPlace::kRight, false}};
  for (const auto& [frame, place, fixed] : cases) {
    // A failure names its case by number: the frame counts in tens, the place in ones.
    SCOPED_TRACE(static_cast<int>(frame) * 10 + static_cast<int>(place));
    Large form(forms, frame, place);
    form.Show();
    ExpectFitsScreen(form);
    // Equal minimum and maximum sizes are what makes a window fixed; only the plain dialogs should
    // have them.
    EXPECT_EQ(form.minimumSize() == form.maximumSize(), fixed);
    // What cannot be resized names its decorations, without the one that would maximise it.
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_EQ(
        flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint),
        fixed);
  }
  // A dialog that needs no scrolling is fixed as well, at the size it was shown in.
  Sample small(forms);
  small.Show();
  EXPECT_EQ(small.minimumSize(), small.size());
  EXPECT_EQ(small.maximumSize(), small.size());
}

TEST_F(FormsTest, OutlineCountsHiddenLeaves) {
  Sample form(forms);
  Outline& outline = *form.Outline1;
  outline.AddBranch("Orders", "7", false);
  outline.AddLeaf("Id", "1");
  outline.AddBranch("Items", "8", true);
  outline.AddLeaf("Id", "2");
  form.Show();
  // Counting from the top gives Orders 0, its Id 1, Items 2 and its Id 3. The first Id is hidden
  // in a closed branch but still counts, so the leaf clicked here must report 3.
  DoubleClick(form, "Outline1", "Items\\Id");
  Screenshot(form, "sample");

  EXPECT_THAT(form.events, testing::Contains("opened"));
  const Outline::Entry entry = outline.Selected().value();
  EXPECT_EQ(std::tie(entry.index, entry.level, entry.data, entry.branch_data),
            std::tuple(3, 2, "2", "8"));
  EXPECT_FALSE(outline.At(0)->expanded);
  EXPECT_TRUE(outline.At(2)->expanded);
  // The last index is 3, so 4 is not there and the selection must be cleared.
  outline.Select(4);
  EXPECT_FALSE(outline.Selected());
}

TEST_F(FormsTest, FileDialogMatchesPatternsInAnyCase) {
  const TempDir folder;
  folder.Write("b.txt", "");
  const std::string library = folder.Write("a.mdb", "");
  script.Window("FileDialog", [&](QWidget& window) {
    const QAbstractItemView& list = Find<QAbstractItemView>(window, "listView");
    // Only a.mdb may be listed, although the pattern is "*.MDB" and b.txt lies beside it. The list
    // fills with a delay, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return list.model()->rowCount(list.rootIndex()) == 1; }));
    Type(window, "fileNameEdit", "a.mdb");
    static_cast<QDialog&>(window).accept();
  });
  const auto file = FileDialog(
      forms, {.filter = "Libraries (*.MDB)|*.MDB|All Files (*.*)|*.*", .directory = folder.path()});
  EXPECT_EQ(file.value().text(), library);
}

TEST(Forms, NothingWaitsWithoutADisplay) {
  Forms forms(/*has_display=*/false);
  // That this returns at all is the test: no user could end the wait.
  Sample(forms).ShowModal();
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      MessageBox(forms, {.text = "Delete?\rAll", .title = "Confirm", .buttons = Buttons::kYesNo}),
      Answer::kNo);
  // The question goes to the error stream instead, with its "\r" as a line break, and counts as
  // answered No.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Confirm: Delete?\nAll\n");
  EXPECT_FALSE(FileDialog(forms, {}));
}

TEST(HelpViewer, FindsTopicsByContextAndByWords) {
  const TempDir folder;
  const Path file =
      folder.Write("HELP", "# Zebra {5, 6}\r\nstripes\n# Welcome {0}\nSee [it](#6)\n");
  // The sample mixes both kinds of line break and puts the contents last, so it covers the
  // clean-up and the sorting as well.
  HelpViewer viewer;
  const auto shown = [&] { return FromQt(Find<QTextBrowser>(viewer, "txtTopic").toPlainText()); };

  viewer.Show(file, 6);
  EXPECT_THAT(ItemsOf(viewer, "lstTopics"), ElementsAre("Welcome", "Zebra"));
  EXPECT_THAT(shown(), HasSubstr("stripes"));
  // No topic has context 99, so the contents appear, with the link reduced to its text.
  viewer.Show(file, 99);
  EXPECT_THAT(shown(), HasSubstr("See it"));

  // Case is ignored, and each word may match in its own place: "strip" in the text "stripes",
  // "zebra" in the title. Welcome has neither and is hidden.
  Type(viewer, "txtSearch", "STRIP zebra");
  EXPECT_TRUE(Find<QListWidget>(viewer, "lstTopics").isRowHidden(0));
  EXPECT_FALSE(Find<QListWidget>(viewer, "lstTopics").isRowHidden(1));
}

}  // namespace
}  // namespace qv::ui
