// Starts the runs that the user, the command line or a host asks for, shows them in the Transfer
// window, and sees that the program never ends in the middle of one.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QTimer>

#include "main/common/run_window.h"
#include "main/dialogs/desk.h"
#include "main/runtime/transfer_window.h"

namespace qv {
class Run;
}

namespace qv {

class Runtime : public RunWindow {
 public:
  // The desk and the engine are only referred to here, so they may be made later.
  Runtime(Desk& desk, Run& run);

  // The engine that carries out the runs, for those that take part in one (the host's commands)
  // or change what the next one reads (a library opened, a look-up list edited).
  Run& run() { return run_; }

  // The Transfer window, loaded when it is not. A program without a main window gets it as that.
  TransferWindow& LoadTransferWindow();

  // Carries out the [RUN(...)] list of a command text, and then its [CLOSE]. A command that comes
  // while another is being carried out does nothing.
  void ProcessCommandline(std::string_view command);
  // True when the run completed.
  bool RunSetup(std::string setup_id);

  // Asks for the end of the program, for someone who is not at the screen. A run is cancelled
  // first: this then returns, and the end follows when the run has closed.
  void End();
  // The same for an end that nobody may refuse; false when there is no run to wait for.
  bool AbandonAfterRun();

  bool IsRunning() const { return running_; }
  bool IsBusy() const { return running_ || in_list_; }
  // Whether a run that the program's own command text asked for did not complete.
  bool command_failed() const { return command_failed_; }

  void SetStatusLine(std::string_view text);

  void Lock() override;
  void Unlock(bool unload) override;
  void EnableCancel(bool enabled) override;
  void ShowStatus(std::string_view text) override;
  void ShowGauge(int percent) override;
  void ShowRecord(int64_t number, std::optional<int64_t> count) override;
  void CloseBrowseWindows(std::string_view table_alias) override;
  void TableAliasChanged(std::string_view setup_id) override;

 private:
  enum class Ending { kNone, kRequested, kAbandoned };

  bool RunList(std::string_view command);
  bool RunNamed(const std::string& name, bool hide);
  void CarryOutWhatWaited();
  void GiveUpCancelling();

  Desk& desk_;
  Run& run_;
  QPointer<TransferWindow> window_;
  QTimer cancel_limit_;
  Ending ending_ = Ending::kNone;
  bool running_ = false;
  bool in_list_ = false;
  bool unload_window_ = false;
  bool command_failed_ = false;
};

}  // namespace qv
