// Making a run's work last, batch by batch and at its end.

#pragma once

#include <cstdint>
#include <memory>

#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"
#include "platform/database/database.h"

namespace qv {

// Where source records are deleted, the destinations are made durable first. A crash between the
// two commits then leaves a record in both tables, never in neither.
//
// A destination file that another program deleted or replaced during the run fails the commit that
// would delete its records from the source.
//
// A failure is reported, rolls back what was not yet committed and throws RunCancelled. The run
// then counts the records that its destinations hold for good.
class Commits final : public RunTransaction {
 public:
  explicit Commits(RunContext& run) : run_(run) {}
  Commits(const Commits&) = delete;
  Commits& operator=(const Commits&) = delete;
  ~Commits();

  void Begin();
  void SourceRecordDeleted(const TransferTable& source);
  // Commits after every 449 records.
  void RecordDone();
  // Closes the files that were written, and commits. It does nothing without a transaction.
  void Finish();

  // Of the records that are done, those that no failure has taken back.
  int64_t records() const { return records_; }

  // For the error function: at most 2049 times in one run.
  bool CommitToFreeMemory() override;

 private:
  // False while a worksheet that is not yet saved keeps the deletes waiting.
  bool CommitBatch();
  void Close();
  void RequireDestinationsInPlace() const;
  void WriteOutFiles();
  int64_t DurableRecords();
  int64_t KeptInFiles();
  [[noreturn]] void Fail(const Error& error);

  RunContext& run_;
  std::shared_ptr<db::Database> deleted_from_;
  bool writes_files_ = false;
  bool writes_tables_ = false;
  int free_locks_interval_ = 0;
  int memory_commits_ = 0;
  int64_t records_ = 0;
  // Where each kind of destination held every record that was done.
  int64_t committed_ = 0;    // the last commit that reached the tables
  int64_t written_out_ = 0;  // the files, though perhaps not yet durable
  int64_t synced_ = 0;       // the files, made durable before a moved source's deletes
};

}  // namespace qv
