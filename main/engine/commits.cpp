#include "main/engine/commits.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "main/common/ini.h"
#include "platform/database/errors.h"
#include "platform/system/number.h"

namespace qv {
namespace {

// A batch keeps the transaction, and the locks that the engine holds for it, small, while a commit
// for each record would make a long run crawl. The size is kept as it has always been, because it
// says what a run leaves behind: after a crash its destinations hold the records up to the last
// multiple of 449.
constexpr int kBatchSize = 449;
// Running out of memory inside a long transaction is cured by committing what is done. A run that
// still fails after this many such commits is short of memory for another reason, and its failure
// then goes to the error window like any other, so the error function can never retry for ever.
constexpr int kMostMemoryCommits = 2049;

bool IsFileBeingWritten(const std::unique_ptr<TransferTable>& table) {
  return table->description().IsDestination && !table->kind().in_engine;
}

bool IsTableBeingWritten(const std::unique_ptr<TransferTable>& table) {
  return table->description().IsDestination && table->kind().in_engine;
}

}  // namespace

void Commits::Begin() {
  Services& services = run_.services;
  free_locks_interval_ = IntVal(ReadINI("defaults", "freelocks", services.settings.gIniFile));
  writes_files_ = std::ranges::any_of(run_.tables.tables(), IsFileBeingWritten);
  writes_tables_ = std::ranges::any_of(run_.tables.tables(), IsTableBeingWritten);
  services.engine.BeginTrans();
  RunStatus& status = run_.status;
  status.gInTransaction = true;
  status.transaction = this;
}

Commits::~Commits() {
  if (run_.status.transaction == this) run_.status.transaction = nullptr;
}

void Commits::Close() {
  RunStatus& status = run_.status;
  status.gInTransaction = false;
  if (status.transaction == this) status.transaction = nullptr;
}

void Commits::SourceRecordDeleted(const TransferTable& source) {
  if (deleted_from_) return;
  const TableDescription& table = source.description();
  deleted_from_ = run_.tables.databases().OpenDatabase(table.DatabaseName, table.Connect);
}

void Commits::RecordDone() {
  db::Engine& engine = run_.services.engine;
  ++records_;
  WriteOutFiles();
  if (free_locks_interval_ > 0 && records_ % free_locks_interval_ == 0) engine.FreeLocks();
  if (records_ % kBatchSize != 0) return;
  try {
    CommitBatch();
  } catch (const Error& error) {
    Fail(error);
  }
}

bool Commits::CommitToFreeMemory() {
  if (memory_commits_ >= kMostMemoryCommits) return false;
  try {
    if (!CommitBatch()) return false;
  } catch (const Error& error) {
    Fail(error);
  }
  ++memory_commits_;
  return true;
}

bool Commits::CommitBatch() {
  db::Engine& engine = run_.services.engine;
  // A worksheet is not there until it is closed, so the deletes wait for the end of the run.
  if (deleted_from_ && !run_.tables.MakeDestinationsDurable()) return false;
  if (deleted_from_) {
    RequireDestinationsInPlace();
    synced_ = records_;
  }
  engine.CommitTrans(deleted_from_.get(), [this] { committed_ = records_; });
  committed_ = records_;
  engine.FreeLocks();
  engine.BeginTrans();
  return true;
}

void Commits::Finish() {
  if (!run_.services.run.gInTransaction) return;
  try {
    // What the run says it wrote survives a crash, whether or not a source lets go of it.
    run_.tables.MakeDestinationsDurable();
    if (deleted_from_) RequireDestinationsInPlace();
    for (const auto& table : run_.tables.tables()) {
      if (IsFileBeingWritten(table)) table->Close();
    }
    written_out_ = records_;
    run_.services.engine.CommitTrans(deleted_from_.get(), [this] { committed_ = records_; });
    Close();
  } catch (const Error& error) {
    Fail(error);
  }
}

// A record is deleted only where it has arrived in a file that others can find.
void Commits::RequireDestinationsInPlace() const {
  const std::optional<std::string> moved = run_.tables.MovedDestination();
  if (!moved) return;
  throw Error(db::kDataChanged,
              fmt::format("{} was deleted or replaced by another program during the transfer.  "
                          "The records written to it since the last commit stay in the source.",
                          *moved));
}

void Commits::WriteOutFiles() {
  if (!writes_files_) return;
  try {
    if (run_.tables.WriteOutDestinations()) written_out_ = records_;
  } catch (const Error& error) {
    Fail(error);
  }
}

// What a run that fails leaves in its destinations for good: the records of the last commit that
// reached their tables, and those that their files hold whole. A moved source may hold some of them
// still, since its deletes are committed after.
int64_t Commits::DurableRecords() {
  int64_t count = records_;
  if (writes_tables_) count = std::min(count, committed_);
  if (writes_files_) count = std::min(count, KeptInFiles());
  return count;
}

int64_t Commits::KeptInFiles() {
  try {
    run_.tables.KeepWrittenOut();
    return written_out_;
  } catch (const Error&) {
    return synced_;
  }
}

void Commits::Fail(const Error& error) {
  Services& services = run_.services;
  records_ = DurableRecords();
  Close();
  if (services.engine.transaction_depth() > 0) services.engine.Rollback();
  FailRun(services, run_.Label("ImportExport"), error);
}

}  // namespace qv
