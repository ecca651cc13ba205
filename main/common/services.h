// What every part of the program stands on, and the one way to run a step that can fail.

#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "main/common/host_events.h"
#include "main/common/run_status.h"
#include "main/common/run_window.h"
#include "main/common/settings.h"
#include "main/common/user.h"
#include "platform/database/engine.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"

namespace qv {

namespace test {
struct RunStage;
}

enum class ErrorAnswer { kRetry, kIgnore, kAbort };
enum class Outcome { kDone, kIgnored, kAbandoned };

// Leaves a procedure whose failure the user has already been told of. The nearest Attempt ends it.
struct Abandoned {};

// Any failure with a number, as the error function wants it.
Error AsError(const std::exception& failure);

// main/app owns the one instance and supplies the three interfaces.
class Services {
 public:
  Services(User& user, RunWindow& run_window, HostEvents& host)
      : user(user), run_window(run_window), host(host) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Asks the host, then the user, what to do about a failure, and writes ERROR.LOG. `attempt`
  // counts the tries of the same step, so that a retry which nobody is asked about has an end.
  ErrorAnswer ErrorFunction(std::string_view label, const Error& error, bool show_buttons = true,
                            int stage = 0, int attempt = 1);
  // For a fault that the program found itself: the window only has OK.
  void ReportError(std::string_view label, const Error& error) {
    ErrorFunction(label, error, false);
  }

  // Runs `step`, again for as long as its failure is answered with Retry; so a step must be safe to
  // repeat. Nothing is thrown, which makes this the way to guard a whole command too.
  template <class Action>
  Outcome Attempt(std::string_view label, Action&& step, int stage = 0) {
    for (int attempt = 1;; ++attempt) {
      try {
        step();
        return Outcome::kDone;
      } catch (const Abandoned&) {
        return Outcome::kAbandoned;
      } catch (const std::exception& failure) {
        const ErrorAnswer answer = HandleFailure(label, failure, stage, attempt);
        if (answer == ErrorAnswer::kIgnore) return Outcome::kIgnored;
        if (answer == ErrorAnswer::kAbort) return Outcome::kAbandoned;
      }
    }
  }

  // One step of a longer procedure: false when it was ignored; Abort throws Abandoned.
  template <class Action>
  bool Step(std::string_view label, Action&& step, int stage = 0) {
    const Outcome outcome = Attempt(label, step, stage);
    if (outcome == Outcome::kAbandoned) throw Abandoned();
    return outcome == Outcome::kDone;
  }

  // For long loops: cheap enough to call for each record, and true about every 50 ms.
  bool YieldIsDue();
  void YieldWhenDue() {
    if (YieldIsDue()) user.Yield();
  }

  // The requests that the floors make of a run. Only the engine changes the rest of its status.

  // Stops the run after the current record, without a question, and shows "Cancelled". The reason,
  // when there is one, ends the run's log.
  void CancelRun(std::string_view reason = {});
  // The Transfer window's Cancel: the run asks the user, after the current record, whether to stop.
  void AskToCancelRun();
  // Takes back a cancel that has not been acted on, as when the end that asked for it was refused.
  void WithdrawCancel() { run_status_.cancel_requested = false; }
  // The setup that the Transfer window has chosen to run next; empty for none.
  void ChooseRunSetup(std::string setup_id) { run_status_.gRunSetupId = std::move(setup_id); }
  // Whether a run list of more than one setup is being carried out, which its runs report on.
  // A batch starts or ends; its count of logged exceptions starts again.
  void SetBatchRun(bool batch) {
    run_status_.gBatchRun = batch;
    run_status_.batch_exceptions = 0;
  }
  // The host event under way, until the end of the scope.
  [[nodiscard]] ScopedValue<std::string> DuringHostEvent(std::string event) {
    return {run_status_.gCurrentEvent, std::move(event)};
  }
  // The count of records that a host gives when it supplies a table's records.
  void SetHostRecordCount(int64_t count) { run_status_.gRecordCount = count; }
  // While a window browses a table that a host supplies: the host is told so ("B"), and the count
  // it gave before stands in for the run's until the end of the scope.
  [[nodiscard]] auto BrowseHostTable(int64_t count) {
    return ScopeExit([this, mode = std::exchange(run_status_.gDataRequestMode, "B"),
                      before = std::exchange(run_status_.gRecordCount, count)]() mutable {
      run_status_.gDataRequestMode = std::move(mode);
      run_status_.gRecordCount = before;
    });
  }

  // For the end of the program: an error whose window is still open when the program ends, at a
  // signal or a DDE "[END]", gets its record in ERROR.LOG all the same.
  void LogUnansweredError();

  Settings settings;
  // Where the current run stands. Every floor reads it here; the engine writes it (`RunState`),
  // and the other floors change it only by the requests above.
  const RunStatus& run = run_status_;
  db::Engine engine;
  User& user;
  RunWindow& run_window;
  HostEvents& host;

 private:
  friend class RunState;         // main/engine, the run's own writer
  friend struct test::RunStage;  // tests that stage a run on the floors below the engine

  // With error trapping off, a failure is reported bare and ends the program.
  ErrorAnswer HandleFailure(std::string_view label, const std::exception& failure, int stage,
                            int attempt);
  ErrorAnswer ShowErrorWindow(ErrorReport& report);

  RunStatus run_status_;
  std::chrono::nanoseconds next_yield_{0};
  // The error whose window is open; the window keeps its description up to date.
  const ErrorReport* unanswered_ = nullptr;
};

}  // namespace qv
