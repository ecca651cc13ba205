// The runs that a command text asks for.

#include <fmt/format.h>

#include "main/common/tag.h"
#include "main/common/tokens.h"
#include "main/engine/transfer_log.h"
#include "main/runtime/runtime.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kLabel = "ProcessCommandline";
constexpr std::string_view kRunKeyword = "[RUN(";

bool AsksToClose(std::string_view command) {
  return Contains(command, "[CLOSEONCOMPLETION]") || Contains(command, "[CLOSE]");
}

}  // namespace

void Runtime::ProcessCommandline(std::string_view command) {
  if (IsBusy()) return;
  if (Contains(command, kRunKeyword)) {
    bool completed = false;
    {
      const ScopedValue under_way(in_list_, true);
      const ScopeExit batch(
          [this, before = desk_.services.run.gBatchRun] { desk_.services.SetBatchRun(before); });
      desk_.services.SetBatchRun(false);
      desk_.services.Attempt(kLabel, [&] { completed = RunList(command); });
    }
    if (!completed && command == desk_.settings.gCommandLine) command_failed_ = true;

    // Unloading the main window would end a program that has been asked to stay.
    if (desk_.gMainForm == window_) unload_window_ = false;
    const bool closes = AsksToClose(command) && ending_ == Ending::kNone;
    CarryOutWhatWaited();
    if (closes) desk_.user.EndProgram();
  }
  desk_.frame().EnableRunItem(true);
}

// True when every run of the list completed. No failure may leave it but as Abandoned: a Retry of
// the whole would run the first setups a second time.
bool Runtime::RunList(std::string_view command) {
  Services& services = desk_.services;
  services.Step(kLabel, [&] { RemoveFile(desk_.settings.gAppPath / "QV.LOG"); });

  const std::string_view request = command.substr(command.find(kRunKeyword));
  const std::string list = KeywordArg(request, "RUN", "()", &desk_.user);
  const bool hide = Contains(command, "[HIDE]");
  services.SetBatchRun(Contains(list, ","));

  bool completed = Contains(request, ")");
  for (const std::string_view name : ListItems(list, ",")) {
    bool ran = false;
    services.Step(kLabel, [&] { ran = RunNamed(std::string(TrimRight(name)), hide); });
    completed &= ran;
  }
  if (services.run.gBatchRun && !hide && !AsksToClose(command) && ending_ == Ending::kNone) {
    // The runs of a batch show no notice of their own, so this one tells of their exceptions.
    std::string text = "All transfers are complete!";
    if (const std::string note = ExceptionsNote(services.run.batch_exceptions); !note.empty()) {
      text += "\r" + note;
    }
    desk_.user.ShowMessage(text, Icon::kInformation);
  }
  return completed;
}

bool Runtime::RunNamed(const std::string& name, bool hide) {
  desk_.settings.gAppSettings.RunHide = hide;
  TransferWindow& window = LoadTransferWindow();
  RemoveTag(window.tag, "DEFAULTRUN");  // or the list would end at that setup
  window.SetupFileNames();
  desk_.user.Yield();
  if (ending_ != Ending::kNone) return false;

  // A blank name, like a misspelt one, is a setup that the caller wanted and did not get.
  if (IsBlank(name) || !window.SelectSetup(name)) {
    desk_.user.Ask({.text = fmt::format("Command line parameter tried to RUN transfer name '{}' "
                                        "which is not a valid name.",
                                        name)});
    return false;
  }
  if (hide) desk_.gMainForm->Hide();
  return window.RuntimeOk();
}

}  // namespace qv
