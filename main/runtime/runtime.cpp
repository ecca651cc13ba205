/*
 * Keeps a run from losing its window or its program half way. RunSetup raises a flag for the
 * length of the run, and while it is up a wish to end or to unload is only noted.
 * CarryOutWhatWaited acts on the notes once the run has returned. End also cancels the run and
 * starts a timer, which abandons the program if the run does not close in time.
 */
#include "main/runtime/runtime.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "main/engine/run.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::chrono::seconds kCancelLimit(32);

}  // namespace

Runtime::Runtime(Desk& desk, Run& run) : desk_(desk), run_(run) {
  cancel_limit_.setSingleShot(true);
  cancel_limit_.callOnTimeout(
      [this] { desk_.forms.Handle("Form_LinkExecute", [this] { GiveUpCancelling(); }); });
}

TransferWindow& Runtime::LoadTransferWindow() {
  if (!window_ || !window_->is_loaded()) window_ = &desk_.forms.Open<TransferWindow>(desk_, *this);
  if (!desk_.gMainForm) desk_.gMainForm = window_;
  return *window_;
}

bool Runtime::RunSetup(std::string setup_id) {
  if (running_) return false;
  bool completed = false;
  {
    // The flag must be down before the waiting work is done, because Form_Unload refuses to close
    // the window while a run is on.
    const ScopedValue under_way(running_, true);
    desk_.services.Attempt("ImportExport", [&] { completed = run_.ImportExport(setup_id); });
  }
  if (!in_list_) CarryOutWhatWaited();
  return completed;
}

void Runtime::End() {
  if (ending_ != Ending::kNone) return;
  ending_ = Ending::kRequested;
  desk_.forms.set_attended(false);
  if (!IsBusy()) return CarryOutWhatWaited();
  desk_.services.CancelRun();
  cancel_limit_.start(kCancelLimit);
}

bool Runtime::AbandonAfterRun() {
  if (!running_ || ending_ == Ending::kAbandoned) return false;
  End();
  // If an end was already requested, End returns at once, and this only raises it to one that
  // nobody can refuse.
  ending_ = Ending::kAbandoned;
  return true;
}

void Runtime::CarryOutWhatWaited() {
  cancel_limit_.stop();
  // Both notes are cleared before they are acted on, so that after a refused end a later End does
  // not stop at its first test.
  const bool unload = std::exchange(unload_window_, false);
  const Ending ending = std::exchange(ending_, Ending::kNone);
  if (ending == Ending::kAbandoned) desk_.user.AbandonProgram();
  if (ending == Ending::kRequested) {
    desk_.user.EndProgram();
    // The end was refused.
    desk_.forms.set_attended(true);
    desk_.services.WithdrawCancel();
  } else if (unload && window_) {
    window_->Unload();
  }
}

void Runtime::GiveUpCancelling() {
  desk_.user.Ask({.text = "Error. Could not cancel."});
  ending_ = Ending::kAbandoned;
  desk_.user.AbandonProgram();
}

void Runtime::SetStatusLine(std::string_view text) {
  if (window_ && desk_.gMainForm == window_) window_->SetStatusLine(text);
}

void Runtime::Lock() {
  desk_.frame().LockForRun();
  LoadTransferWindow().Lock();
}

void Runtime::Unlock(bool unload) {
  LoadTransferWindow().Unlock();
  desk_.frame().UnlockAfterRun();
  // Only noted here, as the run has not yet returned to RunSetup.
  unload_window_ = unload;
}

void Runtime::EnableCancel(bool enabled) {
  if (running_) LoadTransferWindow().EnableCancel(enabled);
}

void Runtime::ShowStatus(std::string_view text) {
  if (window_) window_->ShowStatus(text);
}

void Runtime::ShowGauge(int percent) {
  if (window_) window_->ShowGauge(percent);
}

void Runtime::ShowRecord(int64_t number, std::optional<int64_t> count) {
  if (window_) window_->ShowRecord(number, count);
}

void Runtime::CloseBrowseWindows(std::string_view table_alias) {
  // The closing bracket matters: "Browse - [Orders]" is not found in "Browse - [Orders2]".
  const std::string caption = fmt::format("Browse - [{}]", table_alias);
  for (ui::Form* form : desk_.forms.Loaded()) {
    if (ContainsNoCase(form->caption(), caption)) form->Unload();
  }
}

void Runtime::TableAliasChanged(std::string_view setup_id) {
  desk_.frame().TableAliasChanged(setup_id);
}

}  // namespace qv
