// Writing the records that are pending in the run's tables, and what a refused one leads to.

#pragma once

#include <string_view>

#include "main/common/host_events.h"
#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"
#include "platform/system/error.h"

namespace qv {

class RecordWriter {
 public:
  explicit RecordWriter(RunContext& run)
      : run_(run), skip_all_duplicates_(run.setup.ignore_duplicates) {}

  // Writes them or, for a record that is skipped, drops them. True when a destination got the
  // record; one that refused it marks it incomplete.
  bool dvUpdateRecords();

 private:
  bool Write(TransferTable& table);
  void WriteHostLine(TransferTable& table, bool after);

  // Returns when the record is to be skipped, and otherwise throws.
  void TransferException(const Error& error, const TransferTable& table);
  void SkipDuplicate(const TransferTable& table);
  void SkipNullKey(const TransferTable& table);
  // True when the host has decided to skip the record, false when the user is to be asked.
  // Throws `cancelled` when the host cancels.
  bool HostSkips(InvalidData::Type type, std::string_view message, const TransferTable& table,
                 const RunCancelled& cancelled);
  RunCancelled CancelledAt(std::string_view what, const TransferTable& table) const;

  RunContext& run_;
  bool skip_all_duplicates_;
};

}  // namespace qv
