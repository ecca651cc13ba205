#include "main/engine/run.h"

#include <exception>
#include <string>

#include "main/engine/commits.h"
#include "main/engine/field_values.h"
#include "main/engine/preparation.h"
#include "main/engine/programs.h"
#include "main/engine/run_context.h"
#include "main/engine/run_end.h"
#include "main/engine/run_state.h"
#include "main/engine/source_reader.h"
#include "main/engine/transfer.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Status = RunResult::Status;

void TakeOver(Services& services, std::string_view setup_id) {
  RunState::Of(services) = {.gRunSetupId = std::string(setup_id),
                            .gBatchRun = services.run.gBatchRun,
                            .gInTransfer = true,
                            .batch_exceptions = services.run.batch_exceptions,
                            .gDataRequestMode = "T"};
  services.user.SetStatusLine("");
  services.run_window.Lock();
}

void Begin(RunContext& run) {
  run.tables.dvCloseFiles();
  run.tables.ForgetOverrides();
  run.setup = run.library.tblSetupHeader.Get({{&SetupRow::setup_id, run.services.run.gRunSetupId}});
  run.identity.setup = {run.setup.setup_id, run.setup.setup_name, run.setup.transfer_type};
  run.services.Step("OpenLog", [&] { run.log.OpenLog(run.setup.setup_name); });
}

Status NoRecords(RunContext& run, const TableDescription& source) {
  if (!run.services.settings.gAppSettings.RunClose) {
    const bool queried =
        !source.WhereClause.empty() || (!source.kind().in_engine && !source.ConditionId.empty());
    run.services.user.ShowMessage(
        queried ? "Sorry, no records were found after source table was queried."
                : "Source table was empty.  There are no records to transfer.",
        Icon::kExclamation);
  }
  return Status::kNoRecords;
}

// As the record loop will find it: selected, and within the record scope.
bool HasRecordToTransfer(RunContext& run, TransferTable& source) {
  const ScopedValue counting(run.status.gRecordNo, 1);
  FieldValues values(run);
  SourceReader reader(run, values, source);
  return reader.SkipToFromRow(reader.First()) != SourceReader::Found::kEnd;
}

// The program may write to the source, which is therefore opened afresh behind it.
TransferTable& ReopenAfterProgram(RunContext& run, TransferTable& source) {
  source.Close();
  RunProgramBefore(run);
  return run.Table(run.setup.source_table_id, OpenAs::kSourceQuery);
}

void TransferAll(RunContext& run, Commits& commits, RunResult& result) {
  Overwrites overwrites;
  TransferTable* source = &PrepareTransfer(run, overwrites);
  run.services.run_window.ShowStatus("Initializing...");
  run.services.run_window.EnableCancel(!run.services.settings.gAppSettings.RunNoCancel);
  if (!IsBlank(run.setup.program_before)) {
    if (!source->description().IsHostSupplied() && !source->dvMoveFirst()) {
      result.status = NoRecords(run, source->description());
      return;
    }
    source = &ReopenAfterProgram(run, *source);
  }
  // Nothing is cleared before there are records to take its place, but what a host supplies cannot
  // be looked at before the loop asks for it.
  if (!overwrites.empty() && !source->description().IsHostSupplied() &&
      !HasRecordToTransfer(run, *source)) {
    result.status = NoRecords(run, source->description());
    return;
  }
  overwrites.Clear(run);

  if (source->description().ConditionId.empty()) result.deleted_records = source->DeletedCount();
  const bool had_records = Transfer(run, *source, commits).TransferRecords();
  result.status = had_records ? Status::kCompleted : NoRecords(run, source->description());
}

}  // namespace

bool Run::ImportExport(std::string_view setup_id) {
  if (tables_.services().run.gInTransfer) return false;
  TakeOver(tables_.services(), setup_id);

  RunContext run(tables_, fields_, lookups_);
  const ScopedValue current(current_, &run);
  Commits commits(run);
  RunResult result;
  try {
    Begin(run);
    StartTransfer(run);
    RefreshLookups();
    result.reached_the_tables = true;
    TransferAll(run, commits, result);
  } catch (const RunCancelled& cancelled) {
    result.message = cancelled.message;
  } catch (const Abandoned&) {
    result.status = Status::kCancelled;
  } catch (const std::exception& failure) {
    result.message = ReportFailure(run.services, run.Label("ImportExport"), failure).message;
  }
  return RuntimeClose(run, commits, result);
}

void Run::StoreValue(TransferTable& table, std::string_view field, const Value& value) {
  const int position = table.FieldPosition(field);
  if (const auto alteration = table.dvfvSet(position, value)) {
    current_->log.LogException(Describe(alteration->kind), {"", table.fields()[position].Alias,
                                                            value.ToText(), alteration->stored});
  }
}

void Run::LogSentToHost(std::string_view field_alias, std::string_view value,
                        std::string_view received) {
  if (!current_) return;
  current_->log.LogException("Character not available in host message",
                             {field_alias, "", value, received});
}

void Run::RefreshLookups() {
  if (!lookups_stale_) return;
  tables_.services().run_window.ShowStatus("Opening Files...");
  tables_.services().Step("RuntimeSetup", [&] {
    lookups_ = RuntimeSetup(tables_.library());
    lookups_stale_ = false;
  });
}

}  // namespace qv
