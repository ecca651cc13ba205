#include "main/engine/run_context.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "platform/database/engine.h"

namespace qv {

RunCancelled Unanswered(const User& user) {
  return {user.attended() ? "User cancelled." : "Nobody was there to answer."};
}

void RefuseRun(User& user, const std::string& message, Icon icon) {
  user.ShowMessage(message, icon);
  throw RunCancelled{message};
}

void RefuseCorruptedSetup(Services& services) {
  RefuseRun(services.user, fmt::format("Field orders are incorrect.  {0} file is corrupted.  "
                                       "Delete {0} and build again.",
                                       services.settings.gSetupAlias));
}

RunCancelled ReportFailure(Services& services, std::string_view label,
                           const std::exception& failure) {
  services.ReportError(label, AsError(failure));
  return {fmt::format("{} {}", label, failure.what())};
}

void FailRun(Services& services, std::string_view label, const Error& error) {
  throw ReportFailure(services, label, error);
}

std::string RunContext::Label(std::string_view routine) const {
  return fmt::format("{}: (Record {})", routine, services.run.gRecordNo);
}

bool RunContext::Recover(std::string_view routine, std::exception_ptr failure,
                         const std::function<void()>& action, int stage) {
  std::string reason;
  const auto fail_then_repeat = [&] {
    try {
      if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
      action();
    } catch (const std::exception& error) {
      reason = error.what();
      throw;
    }
  };
  const Outcome outcome = services.Attempt(Label(routine), fail_then_repeat, stage);
  if (outcome == Outcome::kAbandoned) throw RunCancelled{Label(routine) + " " + reason};
  if (outcome == Outcome::kIgnored) {
    record.incomplete = true;
    log.LogException("Error ignored: " + db::MaskPasswords(reason));
  }
  return outcome == Outcome::kDone;
}

void RunContext::StopIfCancelled() {
  RunStatus& run = status;
  if (!run.cancel_requested) return;
  if (!run.confirm_cancel) throw RunCancelled{std::exchange(run.cancel_reason, {})};

  // Cleared first, so that a request which comes while the question is open is not lost.
  run.cancel_requested = run.confirm_cancel = false;
  services.run_window.ShowStatus("Cancelled");
  const Answer answer = services.user.Ask({.text = "Cancel transfer, are you sure?",
                                           .icon = Icon::kQuestion,
                                           .title = "Confirm",
                                           .buttons = Buttons::kYesNo,
                                           .unattended = Answer::kYes});
  if (answer == Answer::kYes || run.cancel_requested) throw RunCancelled();
  services.run_window.EnableCancel(true);
  services.run_window.ShowStatus("Processing...");
}

void RunContext::ShowRecordCounter() const {
  const RunStatus& run = services.run;
  services.run_window.ShowRecord(run.gRecordNo,
                                 ShowsGauge() ? std::optional(run.gRecordCount) : std::nullopt);
}

TransferTable& RunContext::Table(std::string_view table_id, OpenAs role) {
  TransferTable* table = tables.qvOpenTable(table_id, role);
  if (table == nullptr) {
    throw RunCancelled{role == OpenAs::kSourceQuery ? "Unable to open source table." : ""};
  }
  if (const std::optional<std::string> repair = table->TakeRepair()) log.LogException(*repair);
  return *table;
}

}  // namespace qv
