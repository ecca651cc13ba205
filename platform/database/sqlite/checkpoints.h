// Copying a file's write-ahead log back into the file, mostly on a thread of its own.

#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qv::db {

// Takes the place of SQLite's own checkpoints, which make a commit wait while 64 MB are copied and
// the disk catches up. Each time 4 MB more have been committed, a thread copies them, with a
// connection of its own, while the writer goes on. At 64 MB the writer checkpoints as SQLite would
// have, after any copy under way, which by then leaves little to copy, and the next transaction
// starts the log afresh. The log therefore never grows much past 64 MB, however slow the thread.
//
// A checkpoint that a reader holds up leaves the log as it was, to be copied by the next one or
// when the file is closed; so does SQLite's own. One that fails on the disk does too, but is kept
// for the writer to hear of: after a failed sync the disk may have dropped what it could not write,
// whatever a later sync says.
class Checkpoints {
 public:
  // The thread starts with the first checkpoint that is due.
  explicit Checkpoints(sqlite3* writer);
  ~Checkpoints() { Stop(); }
  Checkpoints(const Checkpoints&) = delete;
  Checkpoints& operator=(const Checkpoints&) = delete;

  // Ends the thread and closes its connection, which must happen before the writer changes the
  // journal mode or closes: SQLite deletes the log only when the last connection goes. The writer
  // then checkpoints as SQLite would.
  void Stop();

  // Copies the log back now, on the writer's thread, as closing the file would, but so that a disk
  // that fails meanwhile is heard of by TakeFailure.
  void CopyNow();
  // Copies the whole log back and empties it, waiting a while for readers that are in the way;
  // SQLITE_BUSY when one stayed, or the failure.
  int CopyAll();

  // The result of the first checkpoint that failed on the disk since the last call, or SQLITE_OK.
  int TakeFailure() { return failure_.exchange(SQLITE_OK); }

 private:
  void Keep(int result);
  static int AfterCommit(void* self, sqlite3* writer, const char* database, int frames);
  void Committed(int frames);
  void CopyInTheBackground();

  sqlite3* const writer_;
  const std::string file_;
  std::thread thread_;
  std::mutex mutex_;
  std::mutex copying_;  // held by whichever of the thread and the writer is copying
  std::condition_variable changed_;
  bool due_ = false;
  bool stopping_ = false;
  int copied_ = 0;  // frames of the log that the thread's last checkpoint found copied
  std::atomic<int> failure_ = SQLITE_OK;
};

}  // namespace qv::db
