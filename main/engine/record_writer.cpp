#include "main/engine/record_writer.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "platform/database/errors.h"

namespace qv {
namespace {

constexpr int kUpdateStage = 6;
constexpr int kHostGoesOn = 0;
constexpr int kHostSkips = 2;

}  // namespace

bool RecordWriter::dvUpdateRecords() {
  bool written = false;
  for (const auto& table : run_.tables.tables()) {
    if (table->record_state() == RecordState::kNothing) continue;
    WriteHostLine(*table, false);
    if (!run_.record.skipped && Write(*table)) {
      written |= table->description().IsDestination;
    } else {
      table->DiscardRecord();
    }
    WriteHostLine(*table, true);
  }
  return written;
}

bool RecordWriter::Write(TransferTable& table) {
  bool written = false;
  const auto write = [&] {
    try {
      table.WriteRecord();
      written = true;
    } catch (const Error& error) {
      TransferException(error, table);
      run_.record.incomplete = true;
    }
  };
  run_.Step("dvUpdateRecords", write, kUpdateStage);
  return written;
}

void RecordWriter::WriteHostLine(TransferTable& table, bool after) {
  if (run_.tables.gTablePrompts.empty()) return;
  TablePromptEntry* prompt = run_.tables.FindPrompt(table.description().TableAlias);
  if (prompt == nullptr || prompt->TextLine.empty() || prompt->TextLineAfter != after) return;
  const std::string line = std::exchange(prompt->TextLine, {});
  run_.Step(
      "dvUpdateRecords", [&] { table.WriteTextLine(line); }, kUpdateStage);
}

void RecordWriter::TransferException(const Error& error, const TransferTable& table) {
  switch (error.number()) {
    case db::kDuplicateKey:
      return SkipDuplicate(table);
    case db::kNullKey:
      return SkipNullKey(table);
    case kTextTooLong:
      run_.services.user.ShowMessage(error.what());
      throw RunCancelled{run_.Label("dvWriteExtRec") + " " + error.what()};
    default:
      throw error;
  }
}

// The log says why a run that such a record ends has been cancelled.
RunCancelled RecordWriter::CancelledAt(std::string_view what, const TransferTable& table) const {
  return {fmt::format("{} for table '{}'. (Record {})", what, table.description().TableAlias,
                      run_.services.run.gRecordNo)};
}

void RecordWriter::SkipDuplicate(const TransferTable& table) {
  run_.log.LogException("Duplicate record skipped");
  const RunCancelled cancelled = CancelledAt("Duplicate record", table);
  if (HostSkips(InvalidData::Type::kDuplicateKey, "Transfer attempted to create a duplicate record",
                table, cancelled) ||
      skip_all_duplicates_) {
    return;
  }
  const Answer answer = run_.services.user.Ask(
      {.text = fmt::format(
           "RECORD {}  Duplicate Record.\r\rTransfer attempted to append a duplicate key record in "
           "'{}' when an existing 'unique only' index requires that no duplicates keys may be "
           "defined.  Check that the field(s) linked to your destination key field(s) is correct "
           "and does not contain unwanted duplicates.  This error may often be avoided by "
           "specifying a proper MERGE instead of an APPEND relation.\r\rIgnore all duplicates and "
           "continue? (No to skip this record only)",
           run_.services.run.gRecordNo, table.description().TableAlias),
       .icon = Icon::kQuestion,
       .title = "Notice",
       .buttons = Buttons::kYesNoCancel,
       .default_button = 1});
  if (answer == Answer::kCancel) throw cancelled;
  skip_all_duplicates_ = answer == Answer::kYes;
}

// The record is logged as skipped only once it has been: a refusal ends the run instead.
void RecordWriter::SkipNullKey(const TransferTable& table) {
  const std::string place = fmt::format(
      "for table '{}'. (Record {})", table.description().TableAlias, run_.services.run.gRecordNo);
  const RunCancelled cancelled = CancelledAt("Can't have null value in index key", table);
  const auto skip = [&] { run_.log.LogException("Null value in index key. Record skipped"); };
  if (HostSkips(InvalidData::Type::kNullKey, "Can't have null value in index key " + place, table,
                cancelled)) {
    return skip();
  }
  const Answer answer = run_.services.user.Ask(
      {.text = fmt::format(
           "Can't have null value in index key field {}.  This can be caused from failing to link "
           "a field that always contains a value in it to a destination field that is indexed with "
           "null values not allowed.  Skip this record and continue? ",
           place),
       .icon = Icon::kStop,
       .title = "Notice",
       .buttons = Buttons::kYesNo,
       .default_button = 1});
  if (answer != Answer::kYes) throw cancelled;
  skip();
}

bool RecordWriter::HostSkips(InvalidData::Type type, std::string_view message,
                             const TransferTable& table, const RunCancelled& cancelled) {
  const int answer = run_.services.host.EventInvalidData(
      {.type = type, .message = message, .table_alias = table.description().TableAlias}, Value());
  if (answer != kHostGoesOn && answer != kHostSkips) throw cancelled;
  return answer == kHostSkips;
}

}  // namespace qv
