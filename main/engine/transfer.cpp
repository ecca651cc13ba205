/*
 * Carries the records of one source to their destinations. TransferRecords finds the first record
 * and prepares the counters, then TransferRecord takes each record through its relations, the
 * computing, converting and storing of its fields, the writer and, where asked for, its deletion
 * from the source. The plan in links_ and onlookers_ refers to entries of the field map, so it is
 * valid only for the revision noted with it and is made again when a host has changed the map.
 * Flags in run_.record tell the later steps whether the record was skipped or is incomplete.
 */
#include "main/engine/transfer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "main/common/ini.h"
#include "main/engine/highest_value.h"
#include "main/tables/table/same_table.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Found = SourceReader::Found;

constexpr char kRowEvent[] = "TRANSFERROW";

bool IsTransferred(const FieldMapEntry& field) { return field.IsLinked() && !field.Excluded; }

// Locations are compared, not table ids or aliases, so a second entry for the same table is
// recognized. The constructor asks only once, so the destinations must be in run.tables by then.
bool MergesInto(const OpenTables& tables, const TransferTable& source) {
  return std::ranges::any_of(tables.tables(), [&](const auto& table) {
    return table->description().IsDestination &&
           IsSameTable(table->description().location(), source.description().location());
  });
}

}  // namespace

Transfer::Transfer(RunContext& run, TransferTable& source, Commits& commits)
    : run_(run),
      services_(run.services),
      source_(source),
      commits_(commits),
      disallow_nulls_(
          EqualsNoCase(ReadINI("defaults", "disallownulls", services_.settings.gIniFile), "TRUE")),
      merges_into_source_(MergesInto(run.tables, source)) {
  PlanLinks();
}

// An entry that is not transferred becomes an onlooker only if its table is open and has the
// field. Onlookers point straight at CurrentValue in the map, which is why a changed map needs a
// new plan.
void Transfer::PlanLinks() {
  links_.clear();
  onlookers_.clear();
  links_revision_ = run_.fields.revision();
  for (size_t i = 0; i < run_.fields.gFieldMap.size(); ++i) {
    FieldMapEntry& field = run_.fields.gFieldMap[i];
    if (IsTransferred(field)) {
      links_.emplace_back(run_, values_, relations_, i, disallow_nulls_);
    } else if (TransferTable* table = run_.tables.FindOpen(field.TableId)) {
      const std::optional<int> position = table->FindField(field.FieldName);
      if (position) onlookers_.push_back({{table, *position}, &field.CurrentValue});
    }
  }
}

bool Transfer::TransferRecords() {
  run_.status.gRecordNo = 1;
  CountRecords();
  Found found = reader_.First();
  if (found == Found::kEnd) return false;
  found = reader_.SkipToFromRow(found);
  // An in_engine source that ends during the skip goes on: the loop has nothing to do and the
  // result is true.
  if (found == Found::kEnd && !source_.kind().in_engine) return false;

  FindNextIncrements();
  services_.run_window.ShowStatus("Processing...");
  services_.user.SetStatusLine("");
  run_.status.gCurrentEvent = kRowEvent;
  run_.StopIfCancelled();
  commits_.Begin();
  for (; found != Found::kEnd; found = reader_.Next()) {
    // Other results than a record or the end transfer nothing, but still pass through the commit
    // count, the progress display and the check for cancelling.
    if (found == Found::kRecord) TransferRecord();
    commits_.RecordDone();
    if (services_.YieldIsDue()) ShowProgress();
    run_.StopIfCancelled();
  }
  run_.status.gRecordNo = commits_.records();
  // A text file is counted from the lines read so far, which at its end are all of them.
  if (run_.ShowsGauge() && source_.kind().holds_lines) {
    run_.status.gRecordCount = source_.dvRecordCount();
  }
  return true;
}

void Transfer::CountRecords() {
  if (!run_.ShowsGauge()) return;
  const Hourglass hourglass(services_.user);
  services_.run_window.ShowStatus("Determining record count...");
  run_.Step("dvRecordCount", [&] { run_.status.gRecordCount = source_.dvRecordCount(); });
  services_.run_window.ShowStatus("Processing...");
}

// This runs before the loop, so that each counter goes on from the highest value found before this
// run adds records.
void Transfer::FindNextIncrements() {
  for (size_t i = 0; i < run_.fields.gFieldMap.size(); ++i) {
    const FieldMapEntry& field = run_.fields.gFieldMap[i];
    if (!field.options.increment_next || !IsTransferred(field)) continue;
    services_.run_window.ShowStatus("Determining next incremented value...");
    run_.Step("ImportExport", [&] { values_.ContinueCounterAfter(i, HighestValue(run_, field)); });
  }
}

void Transfer::TransferRecord() {
  run_.record = {};
  values_.NextRecord();
  reader_.LogFlaw();

  relations_.RelationPtrs();
  if (services_.host.HasHost()) {
    ComputeFieldsForHost();
    AskHost();
  } else {
    ComputeFields();
  }
  if (!run_.record.skipped) ConvertAndStoreFields();
  // A skipped record comes here too, with its fields neither converted nor stored. The source
  // record is deleted only after a complete write, so an incomplete one stays available.
  const bool written = writer_.dvUpdateRecords();
  if (written && !run_.record.incomplete) DeleteSourceRecord();
}

void Transfer::ComputeFields() {
  for (FieldTransfer& link : links_) link.Compute();
}

// A host's function may ask for the fields that come before its own.
void Transfer::ComputeFieldsForHost() {
  // Onlookers are read before the first link is computed, and each link is made current at once,
  // so the function of the third field finds the first two already up to date.
  for (const auto& [column, value] : onlookers_) *value = column.Read();
  for (FieldTransfer& link : links_) {
    link.Compute();
    link.MakeCurrent();
  }
}

void Transfer::AskHost() {
  const RowAnswer answer = services_.host.EventTransferRow();
  if (answer == RowAnswer::kCancel) {
    const std::string lost = services_.host.LostHost();
    throw RunCancelled{lost.empty() ? "" : "The host program did not answer: " + lost};
  }
  if (answer == RowAnswer::kSkip) run_.record.skipped = true;
  // This comes after a skip as well, so that the next record does not start with an outdated plan.
  if (links_revision_ != run_.fields.revision()) PlanLinks();
}

void Transfer::ConvertAndStoreFields() {
  for (FieldTransfer& link : links_) link.ConvertAndStore();
}

// A record that was merged back into its own table has gone nowhere else.
void Transfer::DeleteSourceRecord() {
  // An override decides in both directions; the table's own setting counts only when there is
  // none.
  const bool deletes =
      run_.tables.overrides.record_delete.value_or(source_.description().DeleteAfterUpdate);
  if (!deletes || !source_.updatable() || merges_into_source_) return;
  commits_.SourceRecordDeleted(source_);
  run_.Step("ImportExport", [&] { source_.DeleteRecord(); });
}

void Transfer::ShowProgress() {
  RunStatus& status = run_.status;
  if (run_.ShowsGauge()) {
    if (source_.kind().holds_lines) status.gRecordCount = source_.dvRecordCount();
    if (status.gRecordCount > 0) {
      // The gauge stops at 99 while records remain to be read: 999 of 1000 would round to 100. A
      // count of zero is left out above, as it would be divided by.
      const double percent = std::round(100.0 * static_cast<double>(status.gRecordNo) /
                                        static_cast<double>(status.gRecordCount));
      services_.run_window.ShowGauge(static_cast<int>(std::min(percent, 99.0)));
    }
  }
  run_.ShowRecordCounter();
  services_.user.Yield();
}

}  // namespace qv
