#include "main/engine/run_end.h"

#include <fmt/format.h>

#include <exception>
#include <string_view>
#include <vector>

#include "main/engine/programs.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/stored_tables.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Status = RunResult::Status;

void MarkCancelled(RunResult& result, const RunCancelled& why) {
  result.status = Status::kCancelled;
  result.message += (result.message.empty() ? "" : "  ") + why.message;
}

// What fails here cannot be left out, so there is no Ignore.
template <class Action>
void CancelOnFailure(RunContext& run, std::string_view label, RunResult& result, Action action) {
  try {
    action();
  } catch (const RunCancelled& cancelled) {
    MarkCancelled(result, cancelled);
  } catch (const std::exception& failure) {
    // A file that could not be written cannot be closed either, which is no news.
    if (Contains(result.message, failure.what())) return;
    MarkCancelled(result, ReportFailure(run.services, label, failure));
  }
}

// The stamp spares the next verification a table that only this run has changed.
void StampDestination(RunContext& run, const TableDescription& table) {
  const std::string stamp = LastUpdatedStamp(run.tables, table.location());
  try {
    StampVerified(run.library, table.TableId, stamp);
  } catch (const Error&) {
    // A library that cannot be written to still runs its setups.
  }
}

void CloseTables(RunContext& run) {
  std::vector<TableDescription> destinations;
  for (const auto& table : run.tables.tables()) {
    if (table->description().IsDestination) destinations.push_back(table->description());
  }
  run.tables.dvCloseFiles();
  for (const TableDescription& table : destinations) StampDestination(run, table);
  run.tables.databases().CloseAll();
}

std::string Counted(int64_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

void ShowResult(RunContext& run, const RunResult& result) {
  User& user = run.services.user;
  std::string text = fmt::format("\r{} processed.", Counted(run.services.run.gRecordNo, "record"));
  if (result.deleted_records > 0 && !result.cancelled()) {
    text += fmt::format("  {} were skipped.", Counted(result.deleted_records, "deleted record"));
  }
  if (const std::string note = ExceptionsNote(run.log.exceptions()); !note.empty())
    text += "\r" + note;
  if (result.cancelled()) {
    return user.ShowMessage("Transfer CANCELLED. " + text, Icon::kExclamation);
  }
  user.ShowMessage("Transfer COMPLETE. " + text, Icon::kInformation);
}

// "Cancelled" alone, since the window's status text also tells the record loop to stop.
std::string StatusText(const RunContext& run, const RunResult& result) {
  if (result.cancelled()) return "Cancelled";
  const std::string note = ExceptionsNote(run.log.exceptions());
  return note.empty() ? "Completed" : "Completed.  " + note;
}

// Nobody is waiting to read a message or to use the window again.
bool IsUnattended(const Services& services) {
  return services.run.gBatchRun || services.settings.HasKeyword("[CLOSEONCOMPLETION]") ||
         services.settings.HasKeyword("[CLOSE]");
}

void Announce(RunContext& run, const RunResult& result) {
  Services& services = run.services;
  const std::string status = StatusText(run, result);
  services.run_window.ShowStatus(status);
  services.run_window.EnableCancel(false);
  run.ShowRecordCounter();
  if (result.status == Status::kCompleted && run.ShowsGauge()) services.run_window.ShowGauge(100);

  run.status.gCurrentEvent.clear();
  // A host that has gone cannot show the result in place of the program.
  const bool may_show = services.host.EventTransferEnd(run.identity.setup, result.cancelled(),
                                                       services.run.gRecordNo) ||
                        !services.host.LostHost().empty();
  services.user.StatusBox("OFF");
  if (may_show && !IsUnattended(services)) ShowResult(run, result);

  if (result.reached_the_tables && !IsBlank(run.setup.program_after)) {
    RunProgramAfter(run, result.cancelled());
    services.run_window.ShowStatus(status);
  }
}

void Reset(RunContext& run) {
  RunStatus& status = run.status;
  run.fields = {};
  run.tables.ForgetOverrides();
  status.gInTransfer = status.cancel_requested = status.confirm_cancel = false;
  status.cancel_reason.clear();
  status.gCurrentEvent.clear();
  status.gDataRequestMode.clear();
}

}  // namespace

bool RuntimeClose(RunContext& run, Commits& commits, RunResult result) {
  Services& services = run.services;
  {
    const Hourglass hourglass(services.user);
    CancelOnFailure(run, "RuntimeClose", result, [&] { commits.Finish(); });
    CancelOnFailure(run, "RuntimeClose", result, [&] { CloseTables(run); });
  }
  run.status.gRecordNo = commits.records();
  CancelOnFailure(run, "CloseLog", result, [&] {
    run.log.CloseLog(result.status == Status::kCompleted ? "Completed" : "Cancelled",
                     commits.records(), result.message);
  });

  run.status.cancel_requested = run.status.confirm_cancel = false;
  services.Attempt("RuntimeClose", [&] { Announce(run, result); });
  Reset(run);
  services.run_window.Unlock(IsUnattended(services));
  services.user.SetStatusLine("Ready");
  return !result.cancelled();
}

}  // namespace qv
