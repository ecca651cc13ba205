#include "platform/database/sqlite/checkpoints.h"

#include <memory>
#include <string_view>
#include <system_error>

#include "platform/system/error.h"
#include "platform/system/file.h"

namespace qv::db {
namespace {

// In pages of the log, usually of 4 kB.
constexpr int kFramesPerCopy = 1024;
constexpr int kFramesForWriter = 16000;

// Without it the file is synced as surely, only later.
File OpenToWriteBack(const std::string& name) {
  try {
    return File(name, File::Mode::kRead);
  } catch (const Error&) {
    return File();
  }
}

}  // namespace

Checkpoints::Checkpoints(sqlite3* writer)
    : writer_(writer), file_(sqlite3_db_filename(writer, "main")) {
  sqlite3_wal_hook(writer_, AfterCommit, this);
}

void Checkpoints::Stop() {
  sqlite3_wal_autocheckpoint(writer_, kFramesForWriter);
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// On the writer's thread, after a commit, when it holds no lock.
int Checkpoints::AfterCommit(void* self, sqlite3* writer, const char* database, int frames) {
  if (std::string_view(database) != "main") return SQLITE_OK;
  auto& checkpoints = *static_cast<Checkpoints*>(self);
  if (frames >= kFramesForWriter) {
    // The writer waits for a copy under way rather than find the log busy: on a busy machine the
    // thread may take long enough for the log to grow without bound, one commit after another.
    const std::lock_guard copying(checkpoints.copying_);
    checkpoints.Keep(
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr));
    return SQLITE_OK;
  }
  checkpoints.Committed(frames);
  return SQLITE_OK;
}

int Checkpoints::CopyAll() {
  const std::lock_guard copying(copying_);
  return sqlite3_wal_checkpoint_v2(writer_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Checkpoints::CopyNow() {
  const std::lock_guard copying(copying_);
  Keep(sqlite3_wal_checkpoint_v2(writer_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr));
}

// Busy and locked only say that a reader was in the way.
void Checkpoints::Keep(int result) {
  const int kind = result & 0xff;
  if (kind == SQLITE_OK || kind == SQLITE_BUSY || kind == SQLITE_LOCKED) return;
  int none = SQLITE_OK;
  failure_.compare_exchange_strong(none, result);
}

void Checkpoints::Committed(int frames) {
  {
    const std::lock_guard lock(mutex_);
    // Fewer frames than were copied: the log has started afresh.
    if (frames < copied_) copied_ = 0;
    if (frames - copied_ < kFramesPerCopy) return;
    due_ = true;
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { CopyInTheBackground(); });
    } catch (const std::system_error&) {
      return;  // the writer copies at 64 MB all the same
    }
  }
  changed_.notify_all();
}

void Checkpoints::CopyInTheBackground() {
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> connection(nullptr, sqlite3_close_v2);
  File database;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return due_ || stopping_; });
      if (stopping_) return;
      due_ = false;
    }
    if (!connection) {
      sqlite3* opened = nullptr;
      sqlite3_open_v2(file_.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
      connection.reset(opened);
      // Until it has read the file, a connection does not know that the file has a log.
      sqlite3_exec(opened, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
      database = OpenToWriteBack(file_);
    }
    int copied = 0;
    {
      const std::lock_guard copying(copying_);
      Keep(sqlite3_wal_checkpoint_v2(connection.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                     &copied));
    }
    // A copy that stops short of the log's end leaves the file unsynced, for the checkpoint that
    // reaches it: the writer's at 64 MB, or the close. Begun now, the disk's work is done by then.
    if (database.is_open()) database.StartWriteBack(0, 0);
    const std::lock_guard lock(mutex_);
    copied_ = copied;
  }
}

}  // namespace qv::db
