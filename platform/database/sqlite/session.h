// One open SQLite file: its transactions, its locks, and what its cursors must know of each other.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/sqlite/checkpoints.h"
#include "platform/database/sqlite/connection.h"

namespace qv::db {

// The stored values that tell one record of a table from the others.
using RecordKey = std::vector<Value>;

class OpenCursor {
 public:
  // Resets its statements, so that they hold no lock. It keeps its place.
  virtual void Park() = 0;
  // A record has come to be where a walk that is under way might meet it.
  virtual void PassOver(const RecordKey& key) = 0;

 protected:
  ~OpenCursor() = default;
};

// What the cursors of one table share.
struct TableState {
  std::vector<OpenCursor*> cursors;
  int64_t revision = 0;  // changes when records come or go
  // SQLite would give this rowid out again, and a cursor would take the new record for the old.
  std::optional<int64_t> highest_erased;
  // Every add, edit and delete, and every rollback, counts; another connection sees only the
  // records as they were at the last that was committed.
  int64_t writes = 0;
  int64_t committed_writes = 0;
};

class Session {
 public:
  Session(const std::string& file, int open_flags);
  ~Session();

  Connection& connection() { return connection_; }
  bool read_only() const { return read_only_; }
  void LockExclusively() {
    connection_.Run("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
    exclusive_ = true;
  }
  void RefuseWrites() { read_only_ = true; }
  TableState& StateOf(const std::string& table) { return tables_[table]; }
  // Counts a write to the table; outside a transaction it is committed at once.
  void Wrote(TableState& table) {
    ++table.writes;
    if (started_ == 0) table.committed_writes = table.writes;
  }

  // A second connection to the file, for a thread that reads what is committed while this one goes
  // on; none where the file has no write-ahead log, is locked to this connection alone, or cannot
  // be opened again.
  std::unique_ptr<Connection> OpenReader();

  // A level of a transaction reaches SQLite only with its first write. A commit that fails leaves
  // its level open.
  void Begin() { ++depth_; }
  void Commit();
  void Rollback();

  void BeforeWrite();
  // Within a transaction, takes the read lock once in place of once for each statement.
  void BeforeLookUp();
  // A walk or an append meets each page once. Work in an index gains from a cache of 8 MB, which
  // holds the upper levels of a large index and the pages in use; a merge of a million records
  // into a keyed table of a million ran no faster with 12 MB, and more only raises the peak.
  void CacheForIndexes();
  void FreeLocks();
  // Makes the commits durable in the log; Sync also copies the log back into the file, as closing
  // it would, and both throw where the disk failed, even in a copy made earlier on the thread.
  void SyncRecords();
  void Sync();
  // Leaves every commit in the file itself, also those that a program killed before left in the
  // log, so that a copy of the file alone misses none. Throws where that failed.
  void CopyLogBack();

 private:
  sqlite3_file* Log() const;  // the write-ahead log while one is open
  bool InSqliteTransaction() const { return sqlite3_get_autocommit(connection_.handle()) == 0; }
  void RefuseTruncatedFile();
  void RequireTransactionIntact() const;
  void BorrowWriteAheadLog();

  const std::string file_;
  const int open_flags_;
  Connection connection_;
  Checkpoints checkpoints_;
  bool read_only_;
  bool exclusive_ = false;
  Statement read_lock_;
  std::map<std::string, TableState> tables_;
  int depth_ = 0;
  int started_ = 0;  // how many of the levels SQLite knows of
  int commits_ = 0;
  bool has_large_cache_ = false;
  bool unsynced_ = false;
  bool borrowed_log_ = false;
};

}  // namespace qv::db
