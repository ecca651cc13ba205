#include "main/engine/source_reader.h"

#include <fmt/format.h>

namespace qv {

// An engine table is selected by its query.
SourceReader::SourceReader(RunContext& run, FieldValues& values, TransferTable& source)
    : run_(run), values_(values), source_(source) {
  const TableDescription& table = source.description();
  if (table.ConditionId.empty() || run.tables.overrides.query == "") return;
  if (table.kind().in_engine && !table.IsHostSupplied()) return;
  selection_ = values.CompileCondition(table.ConditionId);
  source.SetFilter(this);
}

bool SourceReader::Accepts(const TransferTable&) {
  // Few records may be selected, and Cancel must work all the same.
  run_.services.YieldWhenDue();
  run_.StopIfCancelled();
  values_.NextRecord();
  return selection_.Holds();
}

SourceReader::Found SourceReader::SkipToFromRow(Found found) {
  Services& services = run_.services;
  const int from_row = run_.setup.from_row;
  if (from_row <= 1) return found;

  services.run_window.ShowStatus(fmt::format("Moving to record: {}", from_row));
  while (services.run.gRecordNo < from_row && found != Found::kEnd) {
    services.YieldWhenDue();
    run_.StopIfCancelled();
    ++run_.status.gRecordNo;
    found = Move(&TransferTable::dvMoveNext);
  }
  run_.status.gRecordNo = 1;
  return found;
}

SourceReader::Found SourceReader::Next() {
  const int to_row = run_.setup.to_row;
  if (++run_.status.gRecordNo > to_row && to_row > 0) return Found::kEnd;
  return Move(&TransferTable::dvMoveNext);
}

// A move cannot be tried again, since the next one goes on behind what could not be read. Only a
// line that is too long is known to leave the rest of the file readable.
SourceReader::Found SourceReader::Move(bool (TransferTable::*move)()) {
  try {
    if ((source_.*move)()) return Found::kRecord;
    run_.StopIfCancelled();
    return Found::kEnd;
  } catch (const Error& error) {
    if (error.number() != kTextTooLong) FailRun(run_.services, run_.Label("dvReadRecord"), error);
    run_.Step("dvReadRecord", [&] { throw error; });
    return Found::kUnreadable;
  }
}

void SourceReader::LogFlaw() {
  run_.log.LogUnreadValues(source_);
  switch (source_.flaw()) {
    case LineFlaw::kNone:
      return;
    case LineFlaw::kRagged:
      return run_.log.LogException("Line has too few or too many fields");
    case LineFlaw::kStrayQuote:
      return run_.log.LogException("Line has a quote that is not closed");
    case LineFlaw::kBinary:
      return run_.log.LogException("Line holds binary data");
  }
}

}  // namespace qv
