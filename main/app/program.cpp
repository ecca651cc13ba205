#include "main/app/program.h"

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include <QApplication>

#include "main/app/home.h"
#include "main/app/look.h"
#include "main/app/start_up.h"
#include "main/common/tag.h"
#include "main/dialogs/program_icon.h"
#include "main/library/table_changes.h"
#include "platform/forms/boxes.h"
#include "platform/system/file.h"
#include "platform/system/line_reader.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr char kProgramName[] = "Quorvel";

// Nothing that fails while the program ends may keep it from ending.
void IgnoringFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
  } catch (const Abandoned&) {
  }
}

}  // namespace

Program::Program(Launch launch) : launch_(std::move(launch)) {
  QApplication::setApplicationName(kProgramName);
  QApplication::setWindowIcon(ProgramIcon());
  services_.settings.gAppPath = launch_.home;
}

void Program::Main() {
  try {
    RequireDaemon();
    ReadCommandText();
    YieldToFirstCopy();
    FurnishHome(library_, launch_.system_directory);
  } catch (const Error& error) {
    user_.ShowMessage(error.what(), Icon::kStop, "Error");
    Exit(false);
  }

  StartUp start_up(desk_, runtime_, host_, launch_);
  start_up.Configure();
  configured_ = true;
  start_up.qvMain();
  started_ = true;
  runtime_.ProcessCommandline(services_.settings.gCommandLine);
  EndWhereNobodyCanGoOn();
  start_up.ShowFirstWindow();
  host_.StartUpIsOver();
}

void Program::RequireDaemon() {
  for (const Path& directory : {launch_.system_directory, launch_.home}) {
    if (IsFile(directory / "VNTRDAEM")) return;
  }
  user_.ShowMessage(
      fmt::format("One or more runtime files are missing including the {}\\VNTRDAEM.EXE which is "
                  "required to run Quorvel.  If you are distributing the runtime, check the manual "
                  "for a files listing.  Also see the README.WRI or HISTORY.WRI for additional "
                  "required files needed to run Quorvel.  Additional files may have been added "
                  "since the manual was printed.",
                  Upper(launch_.system_directory.text())),
      Icon::kInformation, "Error");
  Exit(false);
}

void Program::ReadCommandText() {
  Settings& settings = services_.settings;
  settings.gCommandLine = Upper(Trim(launch_.command_line));
  const Path command_file = settings.gAppPath / "QVCMD.DAT";
  if (settings.gCommandLine.empty() && IsFile(command_file)) {
    LineReader lines(command_file);
    settings.gCommandLine = lines.Next().value_or("");
  }
  if (settings.HasKeyword("[RUNWINDOW]") || settings.HasKeyword("[HIDE]")) {
    settings.gMode = Mode::kRuntime;
  }
}

void Program::YieldToFirstCopy() {
  instance_.emplace("QUORVL");
  if (instance_->another_is_running()) {
    instance_->ActivateFirst();
    const bool drops_run = services_.settings.HasKeyword("[RUN(");
    if (drops_run) {
      ui::PrintBox("Error", "Quorvel is already running, so the run request was dropped.");
    }
    Exit(!drops_run);
  }
  instance_->on_activate = [this] { ComeToFront(); };
  instance_watch_ =
      forms_.Watch(instance_->descriptor(), "Main", [this] { instance_->Dispatch(); });
}

void Program::ComeToFront() {
  ui::Form* window = desk_.gMainForm;
  if (!window || !window->isVisible()) return;
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
}

// Nobody can start a run in a window that nobody sees, so there the program ends once the command
// text has been carried out: the editor at once, and the Transfer window, which serves DDE until it
// is told to end, where it was asked to close. A host drives the program that it started.
void Program::EndWhereNobodyCanGoOn() {
  const Settings& settings = services_.settings;
  if (settings.HasKeyword("API[ON]") || host_.HasHost()) return;
  if (launch_.has_display && !settings.HasKeyword("[HIDE]")) return;
  const bool has_run_list = settings.HasKeyword("[RUN(");
  if (settings.IsRuntime()) {
    const bool asks_to_close =
        settings.HasKeyword("[CLOSE]") || settings.HasKeyword("[CLOSEONCOMPLETION]");
    if (asks_to_close && !has_run_list) EndProgram();
    return;
  }
  if (has_run_list) {
    ui::PrintBox("",
                 "There is no display for the editor, so the program ends after its runs. To "
                 "keep it running without one, as a DDE source, start it with [HIDE].");
  } else {
    ui::PrintBox("", fmt::format("There is no display for the editor. To run a {} without one:\r"
                                 "  quorvel '[HIDE][RUN(SAMPLE)][CLOSE]'",
                                 Lower(settings.gSetupAlias)));
  }
  EndProgram();
}

void Program::EndProgram() {
  if (services_.run.gBatchRun || ending_) return;
  if (runtime_.IsBusy()) return runtime_.End();
  bool agreed = true;
  const Outcome asked = services_.Attempt("EndProgram", [&] { agreed = host_.EventEndProgram(); });
  if (asked == Outcome::kAbandoned) ShutDown(false);
  if (agreed) ShutDown(started_ && !runtime_.command_failed());
}

void Program::AbandonProgram() {
  if (ending_) Exit(false);
  // The run unwinds first, so that what it wrote is committed and its log gets its last line.
  if (runtime_.AbandonAfterRun()) throw Abandoned();
  ending_ = true;
  IgnoringFailure([&] { host_.EventEndProgram(); });
  ShutDown(false);
}

void Program::ShutDown(bool succeeded) {
  ending_ = true;
  if (desk_.gMainForm) AddTag(desk_.gMainForm->tag, "ENDING");
  succeeded &= services_.Attempt("EndProgram", [&] { tables_.dvCloseFiles(); }) == Outcome::kDone;
  desk_.QuitHelp();
  IgnoringFailure([&] { desk_.CloseAllForms(); });
  if (configured_) {
    IgnoringFailure([&] { PurgeDeletedTables(library_); });
    IgnoringFailure([&] { Ctl3dExit(services_.settings); });
  }
  IgnoringFailure([&] {
    if (desk_.gMainForm) desk_.gMainForm->Unload();
  });
  // A program that could not keep its changes to the library does not end as if it had.
  if (library_.DbIsOpen()) {
    succeeded &=
        services_.Attempt("EndProgram", [&] { library_.SyncSystemFiles(); }) == Outcome::kDone;
  }
  IgnoringFailure([&] { library_.CloseSystemFiles(); });
  Exit(succeeded);
}

void Program::Exit(bool succeeded) {
  services_.LogUnansweredError();
  host_.CloseSockets();
  instance_watch_.reset();
  instance_.reset();
  launch_.exit(succeeded ? EXIT_SUCCESS : EXIT_FAILURE);
  std::abort();
}

}  // namespace qv
