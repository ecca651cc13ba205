#include "main/engine/commits.h"

#include <algorithm>

#include "main/common/connect.h"
#include "main/common/ini.h"
#include "platform/system/number.h"

namespace qv {
namespace {

constexpr int kBatchSize = 449;
constexpr int kMostMemoryCommits = 2049;

bool IsFileBeingWritten(const std::unique_ptr<TransferTable>& table) {
  return table->description().IsDestination && IsExternalConnect(table->description().Connect);
}

}  // namespace

void Commits::Begin() {
  Services& services = run_.services;
  free_locks_interval_ = IntVal(ReadINI("defaults", "freelocks", services.settings.gIniFile));
  writes_files_ = std::ranges::any_of(run_.tables.tables(), IsFileBeingWritten);
  services.engine.BeginTrans();
  services.run.gInTransaction = true;
  services.run.transaction = this;
}

Commits::~Commits() {
  if (run_.services.run.transaction == this) run_.services.run.transaction = nullptr;
}

void Commits::Close() {
  RunStatus& status = run_.services.run;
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
  engine.CommitTrans(deleted_from_.get());
  if (deleted_from_ || !writes_files_) safe_records_ = records_;
  engine.FreeLocks();
  engine.BeginTrans();
  return true;
}

void Commits::Finish() {
  if (!run_.services.run.gInTransaction) return;
  try {
    if (deleted_from_) run_.tables.MakeDestinationsDurable();
    for (const auto& table : run_.tables.tables()) {
      if (IsFileBeingWritten(table)) table->Close();
    }
    run_.services.engine.CommitTrans(deleted_from_.get());
    Close();
  } catch (const Error& error) {
    Fail(error);
  }
}

void Commits::Fail(const Error& error) {
  Services& services = run_.services;
  records_ = safe_records_;
  Close();
  if (services.engine.transaction_depth() > 0) services.engine.Rollback();
  FailRun(services, run_.Label("ImportExport"), error);
}

}  // namespace qv
