// Start-up, the Transfer window and the error window, with a person at the screen.

#include <gmock/gmock.h>

#include <functional>

#include <QTimer>

#include "main/common/ini.h"
#include "main/common/tag.h"
#include "main/dialogs/change_controls.h"
#include "main/dialogs/choice_window.h"
#include "main/dialogs/open_library.h"
#include "main/runtime/setup_names.h"
#include "platform/system/file.h"
#include "platform/system/line_reader.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/program/pick_table.h"
#include "tests/support/program/program_fixture.h"
#include "tests/support/qt/drive.h"
#include "tests/support/qt/script.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Each test drives real windows the way a person would: it starts the program with a command
// string, queues in `script` the answers to the windows about to open, and then clicks. The
// answers have to be queued first, because a box or dialog opens while the click, `Start` or
// `Attempt` that causes it is still under way. Results are then read from the controls, the exit
// status and the log files in `home`. A test may call `Start` more than once, to see what the next
// start makes of what the last one left.
class Shell : public testing::Test, public ProgramFixture {
 protected:
  Script::Action Clicking(std::string button) {
    return [button](QWidget& window) { Click(window, button); };
  }

  // Acts once the run has offered its Cancel button, which it does before it looks at a record.
  void InMidRun(std::function<void()> action) {
    // The empty filter changes every setup in the library. Having each run wait for an outside
    // program gives the timer below a chance to fire before the records are done.
    TestRows(library()).tblSetupHeader.Change({}, [](SetupRow& setup) {
      setup.program_before = "/bin/true";
      setup.before_wait = true;
    });
    // No interval is set, so the timer fires whenever the event loop has nothing else to do. Both
    // conditions are needed: cmdCancel is also enabled when nothing runs, where it closes the
    // program. Each call adds another callback to the same timer, so call this once in a test.
    poll_.callOnTimeout([this, action] {
      if (!runtime().IsRunning() || !IsEnabled(main_window(), "cmdCancel")) return;
      // Stopped before acting, because the action may open a box with an event loop of its own, in
      // which the timer would fire again and repeat the action.
      poll_.stop();
      action();
    });
    poll_.start();
  }

  Script script;

 private:
  QTimer poll_;
};

TEST_F(Shell, TheUserChoosesASetupRunsItAndCloses) {
  Start("[RUNWINDOW]");
  ui::Form& window = main_window();
  EXPECT_EQ(TextOf(window, "lblLibrary"), home / "default.mdb");
  EXPECT_EQ(TextOf(window, "StatusMsg"), "Ready");
  // Options stays disabled until a setup is chosen, and Ok answers with a message instead of a
  // run.
  EXPECT_FALSE(IsEnabled(window, "cmdOptions"));
  script.Box("Please select a Setup name before proceeding.");
  Click(window, "cmdOk");

  Choose(window, "lstSetupFileNames", "SAMPLE");
  EXPECT_TRUE(IsEnabled(window, "cmdOptions"));
  script.Box("Transfer COMPLETE. \r5 records processed.");
  Click(window, "cmdOk");
  EXPECT_EQ(TextOf(window, "Picture1"), "5 of 5");
  Screenshot(window, "transfer");

  Click(window, "cmdHelp");
  QWidget& help = *FindWindow("HelpViewer");
  EXPECT_EQ(TextOf(help, "lstTopics"), "Running a setup");
  Screenshot(help, "help");

  // With no run under way this button closes the program, and exit status 0 marks a normal end.
  Click(window, "cmdCancel");
  EXPECT_EQ(exit_status(), 0);
}

TEST_F(Shell, CancelAsksFirstAndTheWindowCannotBeClosedMeanwhile) {
  Start("[RUNWINDOW]");
  // The action runs inside the click on cmdOk further down, so what it captures by reference is
  // still alive.
  InMidRun([&] {
    EXPECT_FALSE(IsEnabled(main_window(), "cmdOk"));
    EXPECT_EQ(TextOf(main_window(), "cmdCancel"), "Cancel");
    // Closing in mid-run must have no effect, since the next line still needs the window and its
    // Cancel button.
    main_window().close();
    Click(main_window(), "cmdCancel");
  });
  script.Box("Cancel transfer, are you sure?", Answer::kYes).Box("Transfer CANCELLED.");
  Choose(main_window(), "lstSetupFileNames", "SAMPLE");
  Click(main_window(), "cmdOk");

  // An exit status without a value means the program has not ended: only the transfer was
  // cancelled.
  EXPECT_EQ(exit_status(), std::nullopt);
  EXPECT_EQ(TextOf(main_window(), "StatusMsg"), "Cancelled");
  EXPECT_EQ(TextOf(main_window(), "cmdCancel"), "Close");
  EXPECT_TRUE(IsEnabled(main_window(), "cmdOk"));
}

TEST_F(Shell, EndingFromTheErrorWindowInMidRunClosesTheRunFirst) {
  Start("[RUNWINDOW]");
  // The error comes from a form's event handler and not from the transfer, so the error window
  // opens on top of a run that is still active.
  InMidRun([&] { desk().forms.Handle("Probe", [] { throw Error(kDiskFull, "Disk full"); }); });
  script.Window("qvError", Clicking("Command1"));
  Choose(main_window(), "lstSetupFileNames", "SAMPLE");
  Click(main_window(), "cmdOk");

  EXPECT_EQ(exit_status(), 1);
  // The run's own log has its closing status, so the run was wound up as cancelled before the
  // program ended with 1.
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Cancelled"));
  EXPECT_THAT(home.Read("ERROR.LOG"), HasSubstr("User Response: End Program"));
}

TEST_F(Shell, ABatchEndsWithOneMessageAndTheProgramStays) {
  // Queued before `Start`, because the batch already runs within it.
  script.Box("All transfers are complete!");
  Start("[RUNWINDOW][RUN(SAMPLE,SAMPLE)]");
  EXPECT_EQ(exit_status(), std::nullopt);
  EXPECT_TRUE(main_window().isVisible());

  // With [CLOSE] the program ends by itself once the run is over, with status 0 and no closing
  // message.
  Start("[RUNWINDOW][CLOSE]");
  Choose(main_window(), "lstSetupFileNames", "SAMPLE");
  Click(main_window(), "cmdOk");
  EXPECT_EQ(exit_status(), 0);
}

// Its runs show no notice of their own, so the batch tells of the values that were cut.
TEST_F(Shell, ABatchTellsHowManyExceptionsItsRunsLogged) {
  Start("[RUNWINDOW]");
  // A value that is cut is logged whole, and its line may be longer than any record's.
  const std::string longest(LineReader::kLongestLine - 20, 'x');
  // "Bo" fits the destination's 4 characters, while "Maximiliane" with 11 and the long value do
  // not. The long value with its two quotes is 18 characters short of the longest line, so it can
  // still be read as a record.
  home.Write("people.txt", "\"NAME\"\r\n\"Maximiliane\"\r\n\"Bo\"\r\n\"" + longest + "\"\r\n");
  desk()
      .services.engine.CreateDatabase(home / "data.mdb")
      ->CreateTable({"SHORT", {{"NAME", db::FieldType::kText, 4}}});
  SetupBuilder setup(library(), "CUT");
  const TableRow source =
      setup.AddSource(TextTable(home / "people.txt"), {{"NAME", db::FieldType::kText, 20}});
  const TableRow destination = setup.AddDestination(DatabaseTable(home / "data.mdb", "SHORT"),
                                                    {{"NAME", db::FieldType::kText, 4}});
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "A");

  script.Box("All transfers are complete!\r4 exceptions logged in QV.LOG.");
  Start("[RUNWINDOW][RUN(CUT,CUT)]");
  // Shows that the batch's message did appear, as a box that never opened would leave the script
  // unfinished.
  EXPECT_TRUE(script.done());
}

TEST_F(Shell, TheListOffersSavedSetupsUpToTheDefault) {
  Start("[RUNWINDOW]");
  for (const char* name : {"Alpha", "Beta", "QV DATA DICTIONARY", ""})
    SetupBuilder(library(), name);
  // An unsaved setup is kept in the library but not offered in the list.
  SetupBuilder(library(), "SETUP9").ChangeHeader([](SetupRow& setup) { setup.unsaved = true; });
  TransferWindow& window = runtime().LoadTransferWindow();
  ASSERT_TRUE(ChangeControls(window, "&help", "VISIBLE", "0"));

  window.SetupFileNames();
  EXPECT_THAT(ItemsOf(window, "lstSetupFileNames"), ElementsAre("Alpha", "Beta", "SAMPLE"));
  EXPECT_FALSE(IsVisible(window, "cmdHelp"));

  // The tag's "beta" finds "Beta" whatever the case. The list then ends at that name, so SAMPLE
  // drops out, and the name is selected.
  AddTag(window.tag, "DEFAULTRUN", "beta");
  window.SetupFileNames();
  EXPECT_THAT(ItemsOf(window, "lstSetupFileNames"), ElementsAre("Alpha", "Beta"));
  EXPECT_EQ(TextOf(window, "lstSetupFileNames"), "Beta");

  EXPECT_EQ(QueryFileNames(desk(), library()).size(), 3u);
  // SAMPLE, the four names above and SETUP9 make six rows, and filling the list removes the one
  // with the empty name, leaving five.
  EXPECT_EQ(library().tblSetupHeader.All().size(), 5u) << "only the nameless one is deleted";
}

TEST_F(Shell, TheErrorWindowRetriesIgnoresAndAborts) {
  Start("[RUNWINDOW]");
  int tries = 0;
  const auto failing = [&] {
    ++tries;
    throw Error(kDiskFull, "Disk full");
  };
  // The two error windows are answered in the order queued: the first retries, which makes
  // `failing` throw again, and the second ignores. Hence two tries.
  script.Window("qvError", [&](QWidget& window) {
    EXPECT_EQ(TextOf(window, "lblErrorMessage"), "Disk full  (61)\nProcedure: Probe");
    Type(window, "UserDescription", "I was saving.");
    Screenshot(window, "error");
    const auto expect_help = [&](const std::function<void()>& ask) {
      script.Window("HelpViewer", [](QWidget& help) {
        EXPECT_EQ(TextOf(help, "lstTopics"), "When an error occurs");
        Press(help, Qt::Key_Escape);
      });
      ask();
      // Waits until the help window is gone, so that the second request cannot be mistaken for the
      // first one's window.
      EXPECT_TRUE(WaitFor([] { return !FindWindow("HelpViewer"); }));
    };
    expect_help([&] { Click(window, "cmdHelp"); });
    // F1 too, while the description is typed.
    expect_help([&] { Press(window, "UserDescription", Qt::Key_F1); });
    EXPECT_EQ(TextOf(window, "UserDescription"), "I was saving.");
    Click(window, "cmdRetry");
  });
  script.Window("qvError", Clicking("cmdIgnore"));
  EXPECT_EQ(desk().services.Attempt("Probe", failing), Outcome::kIgnored);
  EXPECT_EQ(tries, 2);
  EXPECT_THAT(home.Read("ERROR.LOG"), HasSubstr("I was saving.\r\nUser Response: Retry"));

  // Closing the window without choosing a button counts as giving up the action.
  script.Window("qvError", [](QWidget& window) { window.close(); });
  EXPECT_EQ(desk().services.Attempt("Probe", failing), Outcome::kAbandoned);

  // An error that is only reported has nothing to repeat, so there is no Abort and the Retry
  // button serves as OK.
  script.Window("qvError", [](QWidget& window) {
    EXPECT_FALSE(IsVisible(window, "cmdAbort"));
    EXPECT_EQ(TextOf(window, "cmdRetry"), "OK");
    Press(window, "cmdRetry", Qt::Key_Return);
  });
  desk().services.ReportError("Probe", Error(40501, "No such column"));
}

// The window asks for a description first, so a blank that is typed presses no Retry.
TEST_F(Shell, WhatIsTypedInTheErrorWindowIsTheDescription) {
  Start("[RUNWINDOW]");
  int tries = 0;
  // Fails only the first time, so a Retry pressed by accident would succeed and show up as a
  // second try and another outcome.
  const auto failing_once = [&] {
    if (++tries == 1) throw Error(kDiskFull, "Disk full");
  };
  script.Window("qvError", [](QWidget& window) {
    Keys(window, "I was saving. Then");
    Click(window, "cmdAbort");
  });
  EXPECT_EQ(desk().services.Attempt("Probe", failing_once), Outcome::kAbandoned);
  EXPECT_EQ(tries, 1);
  EXPECT_THAT(home.Read("ERROR.LOG"),
              HasSubstr("User description: I was saving. Then\r\nUser Response: Abort"));
}

// A signal or a DDE "[END]" asks for the end while the window waits for an answer.
TEST_F(Shell, AnEndWhileTheErrorWindowWaitsKeepsItsRecord) {
  Start("[RUNWINDOW]");
  script.Window("qvError", [&](QWidget& window) {
    Keys(window, "Halfway");
    runtime().End();
  });
  // The end takes precedence over the choices in the window: `Attempt` throws instead of returning
  // an outcome, yet the half-typed description is logged first.
  EXPECT_THROW(desk().services.Attempt("Probe", [] { throw Error(kDiskFull, "Disk full"); }),
               ProgramEnded);
  EXPECT_THAT(home.Read("ERROR.LOG"), HasSubstr("ERROR: Disk full  (61)\r\nProcedure: Probe\r\n"
                                                "User description: Halfway\r\n"
                                                "User Response: End Program"));
}

TEST_F(Shell, AMissingLibraryIsAskedForUntilOneIsChosen) {
  Start("[HIDE]");
  EXPECT_THROW(desk().user.EndProgram(), ProgramEnded);
  // Moved only after the program has ended, so the next start finds no library under the name it
  // knows.
  RenameFile(home / "default.mdb", home / "moved.mdb");

  // Declining to choose a file ends the program with status 1.
  script.Box("Cannot find library file.").File(std::nullopt);
  Start("[RUNWINDOW]");
  EXPECT_EQ(exit_status(), 1);

  // SAMPLE.MDB is refused as not being a library, which leads to a second question. The accepted
  // file is then remembered in the INI file.
  script.Box("Cannot find library file.").File(home / "SAMPLE.MDB");
  script.Box("SAMPLE.MDB' is not a valid Setup library.").File(home / "moved.mdb");
  Start("[RUNWINDOW]");
  EXPECT_THAT(ItemsOf(main_window(), "lstSetupFileNames"), ElementsAre("SAMPLE"));
  EXPECT_EQ(ReadINI("DEFAULTS", "Library", home / "QUORVL.INI"), home / "moved.mdb");
}

TEST_F(Shell, OnlyALibraryIsSwitchedTo) {
  Start("[RUNWINDOW]");
  CreateLibrary(desk().services.engine, home / "other.mdb", "");
  // A refused file leaves the current library open, with its one setup still readable.
  EXPECT_FALSE(OpenLibrary(desk(), library(), runtime().run(), home / "SAMPLE.MDB"));
  EXPECT_EQ(library().tblSetupHeader.All().size(), 1u);

  // The file was created as other.mdb, so the name is found whatever its case.
  EXPECT_TRUE(OpenLibrary(desk(), library(), runtime().run(), home / "OTHER.MDB"));
  Start("[RUNWINDOW]");
  // The new library holds no setups, so Ok asks for one to be created instead of selected.
  script.Box("You must first create a new transfer Setup.");
  Click(main_window(), "cmdOk");
}

TEST_F(Shell, TheChoiceWindowAnswersAndStaysLoaded) {
  Start();
  ChoiceWindow& choice = ChoiceWindow::qvChoice(desk());
  script.Window("qvChoice", [](QWidget& window) {
    Click(window, "Option2");
    EXPECT_THAT(TextOf(window, "msg"), HasSubstr("based on any file you choose"));
    Screenshot(window, "choice");
    Click(window, "cmdOK");
  });
  EXPECT_EQ(choice.AskDestinationStructure(), ChoiceWindow::Structure::kOfAnotherFile);

  script.Window("qvChoice", [&](QWidget& window) {
    // Queued from within the outer window's handler, since F1 opens the help while the choice
    // window is still waiting.
    script.Window("HelpViewer", [](QWidget& help) {
      EXPECT_EQ(TextOf(help, "lstTopics"), "Making a new setup");
      Press(help, Qt::Key_Escape);
    });
    Press(window, Qt::Key_F1);
    EXPECT_TRUE(WaitFor([] { return !FindWindow("HelpViewer"); }));
    window.close();
  });
  // Closing the window gives no answer, which differs from either option.
  EXPECT_EQ(choice.AskDirection(), std::nullopt);
  desk().CloseAllForms();
  // Closing all forms spares this one, so the reference obtained at the start still refers to a
  // loaded window.
  EXPECT_TRUE(choice.is_loaded());
}

}  // namespace
}  // namespace qv::test
