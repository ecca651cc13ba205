// QV.LOG, which tells how each run went, and RANGE.LOG. Each event is one line, written at once.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "main/common/services.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/file.h"
#include "platform/system/value.h"

namespace qv {

inline constexpr std::string_view kTooLong = "String too long. Value will be truncated";

// What the log calls a change that a table had to make.
std::string_view Describe(Alteration::Kind kind);

// A value that was not stored as it came.
struct ValueChange {
  std::string_view source_alias;
  std::string_view destination_alias;
  std::string_view before;
  std::string_view after;
};

// What the end of a run or a batch says of the exceptions that it logged; empty for none.
std::string ExceptionsNote(int64_t count);

// Lines name the record that the run is at. A line that cannot be written throws; without an open
// log, nothing is written. Each exception counts for the run and for the batch that it is part of.
class TransferLog {
 public:
  explicit TransferLog(Services& services) : services_(services) {}

  // A batch adds to the log of its earlier runs; a single run begins a new one.
  void OpenLog(std::string_view setup_name);
  void CloseLog(std::string_view status, int64_t records, std::string_view message);

  void LogException(std::string_view what);
  void LogException(std::string_view what, const ValueChange& change);
  void LogOutOfRange(std::string_view field_alias, const Value& value) const;
  // Each value of the table's current record that its file does not hold readably.
  void LogUnreadValues(const TransferTable& table);

  // The EXCEPTION lines of this run, which its end tells of: a value that was cut or a record
  // that was skipped is otherwise known only to whoever reads the log.
  int64_t exceptions() const { return exceptions_; }

 private:
  Services& services_;
  File gLogFile;
  int64_t exceptions_ = 0;
};

}  // namespace qv
