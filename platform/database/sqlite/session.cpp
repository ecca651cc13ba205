#include "platform/database/sqlite/session.h"

#include <fmt/format.h>

#include <utility>

#include "platform/database/errors.h"
#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv::db {
namespace {

constexpr int kOpenWaitMs = 1500;
constexpr int kWriteWaitMs = 5000;
constexpr int kCommitsBeforeLog = 4;

// A commit only appends to the log, which Checkpoints copies back.
constexpr char kSettings[] =
    "PRAGMA synchronous = NORMAL;"
    "PRAGMA secure_delete = OFF; PRAGMA legacy_alter_table = ON;";

// True when the name no longer leads to the file that the connection has open.
bool HasMoved(const Connection& connection) {
  int moved = 0;
  sqlite3_file_control(connection.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
  return moved != 0;
}

}  // namespace

Session::Session(const std::string& file, int open_flags)
    : file_(file),
      open_flags_(open_flags & ~SQLITE_OPEN_CREATE),
      connection_(file, open_flags),
      checkpoints_(connection_.handle()),
      read_only_(sqlite3_db_readonly(connection_.handle(), "main") != 0) {
  sqlite3_busy_timeout(connection_.handle(), kOpenWaitMs);
  read_lock_ = Statement(connection_, "SELECT count(*) FROM sqlite_schema");
  connection_.Run(kSettings);
  RefuseTruncatedFile();
  sqlite3_busy_timeout(connection_.handle(), kWriteWaitMs);
}

Session::~Session() {
  checkpoints_.Stop();
  if (!borrowed_log_) return;
  // While another program has the file open it keeps the log, which does no harm.
  read_lock_.Reset();
  sqlite3_busy_timeout(connection_.handle(), 0);
  sqlite3_exec(connection_.handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
}

void Session::Commit() {
  if (started_ == depth_) {
    RequireTransactionIntact();
    if (started_ == 1) FreeLocks();
    connection_.Run(started_ == 1 ? "COMMIT" : "RELEASE level");
    if (--started_ == 0) {
      ++commits_;
      for (auto& [name, table] : tables_) table.committed_writes = table.writes;
    }
  }
  if (--depth_ == 0) read_lock_.Reset();
}

void Session::Rollback() {
  read_lock_.Reset();
  if (started_ < depth_--) return;
  --started_;
  FreeLocks();
  for (auto& [name, table] : tables_) {
    ++table.revision;
    Wrote(table);
  }
  if (InSqliteTransaction()) {
    connection_.Run(started_ == 0 ? "ROLLBACK" : "ROLLBACK TO level; RELEASE level");
  }
}

void Session::BeforeWrite() {
  if (read_only_) throw ReadOnly(sqlite3_db_filename(connection_.handle(), "main"));
  unsynced_ = true;
  if (started_ > 0) {
    RequireTransactionIntact();
  } else {
    // A reader that is behind another program's commit could not become a writer.
    FreeLocks();
    if (commits_ == kCommitsBeforeLog) BorrowWriteAheadLog();
  }
  for (; started_ < depth_; ++started_) {
    connection_.Run(started_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT level");
  }
}

void Session::BeforeLookUp() {
  if (depth_ > 0 && started_ == 0 && !read_lock_.IsUnderWay()) read_lock_.Step();
}

void Session::CacheForIndexes() {
  if (!std::exchange(has_large_cache_, true)) connection_.Run("PRAGMA cache_size = -8000");
}

// Without a log, the reader's lock would keep a commit of ours waiting, and a write of ours that
// outgrows the cache would keep the reader out until the commit, while we wait for what it reads.
std::unique_ptr<Connection> Session::OpenReader() {
  if (exclusive_ || connection_.Ask("PRAGMA journal_mode") != Value("wal")) return nullptr;
  try {
    auto reader = std::make_unique<Connection>(file_, open_flags_);
    // A file put in the place of ours since it was opened would be another's records.
    if (HasMoved(connection_) || HasMoved(*reader)) return nullptr;
    sqlite3_busy_timeout(reader->handle(), kWriteWaitMs);
    return reader;
  } catch (const Error&) {
    return nullptr;
  }
}

void Session::FreeLocks() {
  read_lock_.Reset();
  for (auto& [name, table] : tables_) {
    for (OpenCursor* cursor : table.cursors) cursor->Park();
  }
}

void Session::SyncRecords() {
  connection_.Check(checkpoints_.TakeFailure());
  if (!unsynced_) return;
  // Without a log the commit itself has waited for the disk, and there is no open journal.
  if (sqlite3_file* log = Log()) connection_.Check(log->pMethods->xSync(log, SQLITE_SYNC_NORMAL));
  unsynced_ = started_ > 0;
}

// Closing the file would copy the log back too, but tell nobody if the disk failed meanwhile.
void Session::Sync() {
  const bool copies = unsynced_ && started_ == 0 && Log();
  SyncRecords();
  if (!copies) return;
  checkpoints_.CopyNow();
  connection_.Check(checkpoints_.TakeFailure());
}

void Session::CopyLogBack() {
  SyncRecords();
  if (started_ > 0) throw Error(kDiskError, "The log cannot be copied back within a transaction.");
  FreeLocks();
  const int result = checkpoints_.CopyAll();
  if ((result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED) {
    const std::string file = sqlite3_db_filename(connection_.handle(), "main");
    throw Error(kLockedHere,
                fmt::format("'{}' is still being read by another program; try again later.", file));
  }
  connection_.Check(result);
}

sqlite3_file* Session::Log() const {
  sqlite3_file* log = nullptr;
  sqlite3_file_control(connection_.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
  return log && log->pMethods ? log : nullptr;
}

// SQLite notices missing pages, but reads zeros for what is missing of the last one.
void Session::RefuseTruncatedFile() {
  const std::string file = sqlite3_db_filename(connection_.handle(), "main");
  const int64_t page = connection_.Ask("PRAGMA page_size").ToInteger();
  const int64_t pages = connection_.Ask("PRAGMA page_count").ToInteger();
  const int64_t size = FileSize(file);
  if (size % page != 0 && size / page + 1 == pages) throw Corrupted(file);
}

// After a full disk or an I/O error SQLite may roll everything back on its own. Going on would
// commit the later records without the earlier ones.
void Session::RequireTransactionIntact() const {
  if (!InSqliteTransaction()) {
    throw Error(kDiskError, "The transaction was rolled back after an earlier failure.");
  }
}

// A file made elsewhere usually has a rollback journal, which waits for the disk at every commit.
// For a long series of commits it gets a log, until it is closed.
void Session::BorrowWriteAheadLog() {
  ++commits_;
  if (connection_.Ask("PRAGMA journal_mode") != Value("delete")) return;
  borrowed_log_ = sqlite3_exec(connection_.handle(), "PRAGMA journal_mode = WAL", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
}

}  // namespace qv::db
