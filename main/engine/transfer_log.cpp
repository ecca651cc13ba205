/*
 * Writes the run log and the separate range log, one event to a line. OpenLog starts the entry of
 * a run, the LogException calls add to it and count, and CloseLog ends it. Outside that span
 * exceptions are neither written nor counted, while LogOutOfRange works without an open log.
 */
#include "main/engine/transfer_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "main/engine/run_state.h"
#include "platform/database/engine.h"
#include "platform/system/date_time.h"

namespace qv {
namespace {

constexpr size_t kSeparatorLength = 73;

// Whatever a value holds, it cannot pass for a line of its own.
std::string Line(std::string text) {
  // Each character is replaced by itself, so a line break of two characters inside a value leaves
  // two blanks.
  std::ranges::replace_if(
      text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  return text + "\r\n";
}

std::string Now() { return FormatDate(DateTime::Now(), "mm/dd/yyyy hh:nn:ss"); }

}  // namespace

// A kind without a case here gets the empty text at the end.
std::string_view Describe(Alteration::Kind kind) {
  switch (kind) {
    case Alteration::Kind::kTooLong:
      return kTooLong;
    case Alteration::Kind::kHoldsDelimiter:
      return "Delimiter in value replaced by a blank";
    case Alteration::Kind::kCharacterLost:
      return "Character not available in destination";
    case Alteration::Kind::kRounded:
      return "Field has fewer decimals. Value will be rounded";
  }
  return {};
}

std::string ExceptionsNote(int64_t count) {
  if (count == 0) return "";
  return fmt::format("{} exception{} logged in QV.LOG.", count, count == 1 ? "" : "s");
}

void TransferLog::OpenLog(std::string_view setup_name) {
  const Path path = services_.settings.gAppPath / "QV.LOG";
  // A batch appends to whatever QV.LOG it finds; if there is none, it creates one, and no
  // separator is written. Only the count of the run starts again here, not that of the batch.
  const bool goes_on = services_.run.gBatchRun && IsFile(path);
  gLogFile = File(path, goes_on ? File::Mode::kAppend : File::Mode::kCreate);
  exceptions_ = 0;
  if (goes_on) gLogFile.Write(Line(std::string(kSeparatorLength, '-')));
  gLogFile.Write(
      Line(fmt::format("START,{},{}:{}", Now(), services_.settings.gSetupAlias, setup_name)));
}

void TransferLog::CloseLog(std::string_view status, int64_t records, std::string_view message) {
  if (!gLogFile.is_open()) return;
  // The end and its message go out in a single write. Passwords are masked first, since a message
  // may quote a connection string.
  std::string lines =
      Line(fmt::format("END,{},STATUS:{},RECORDS TRANSFERRED:{}", Now(), status, records));
  if (!message.empty())
    lines += Line(fmt::format("ENDMESSAGE\t{},{}", Now(), db::MaskPasswords(message)));
  gLogFile.Write(lines);
  gLogFile.Close();
}

void TransferLog::LogException(std::string_view what) {
  if (!gLogFile.is_open()) return;
  ++exceptions_;
  ++RunState::Of(services_).batch_exceptions;
  gLogFile.Write(Line(fmt::format("EXCEPTION,RECORD {},{}", services_.run.gRecordNo, what)));
}

// The other overload does the writing, so the exception is counted once.
void TransferLog::LogException(std::string_view what, const ValueChange& change) {
  LogException(fmt::format("{},Src Field:{},Destn Field:{},Original Value:{},New Value:{}", what,
                           change.source_alias, change.destination_alias, change.before,
                           change.after));
}

void TransferLog::LogUnreadValues(const TransferTable& table) {
  for (const db::UnreadValue& value : table.unread()) {
    // The bytes as found serve as the original value; there is no destination field yet, and the
    // empty new value stands for the null.
    LogException("Unreadable value. Value will be set to null",
                 {table.fields()[value.field].Alias, "", value.bytes, ""});
  }
}

void TransferLog::LogOutOfRange(std::string_view field_alias, const Value& value) const {
  // This adds to neither exception count, so such values do not appear in the note at the end of a
  // run.
  AppendToFile(
      services_.settings.gAppPath / "RANGE.LOG",
      Line(fmt::format("{} Record#{} - Field '{}' containing '{} does not fall into valid range.",
                       FormatDate(DateTime::Now(), "mm/dd/yyyy - hh:nn:ss"),
                       services_.run.gRecordNo, field_alias, value.ToText())));
}

}  // namespace qv
