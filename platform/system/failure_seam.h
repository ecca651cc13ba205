// Where the tests make the files fail: every write, sync, rename and unlink of ours passes
// through here.
//
// In a test build a plan in the environment, QUORVEL_FAIL="<what>:<n>", chooses one operation to
// fail, counting from 1 in the whole process:
//   write:n   the n-th write fails as on a full disk (ENOSPC)
//   sync:n    the n-th sync fails as on a faulty disk (EIO)
//   behind:n  the n-th sync behind a writer (SyncBehind) fails as on a faulty disk (EIO)
//   rename:n  the n-th rename fails as on a faulty disk (EIO)
//   unlink:n  the n-th unlink fails as on a faulty disk (EIO)
//   power:n   the power goes at the n-th write: every write and every cut of a file's length
//             since the last sync of that file is undone, and the process ends at once, as if
//             killed
//   power:end the power goes once the process has done all it would: the process ends with its own
//             status, and the disk keeps what was synced (PowerCutAtTheEnd)
// QUORVEL_FAIL_COUNTS names a file to which the process adds, at its end, how many of each it made.
// In any other build there is no plan, and each call only does what it says.

#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qv::seam {

// Each answers as the system call of its name does, with errno set on a failure.
ssize_t Write(int descriptor, const void* bytes, size_t size);
ssize_t WriteAt(int descriptor, const void* bytes, size_t size, int64_t offset);
ssize_t WriteAt(int descriptor, const iovec* pieces, int count, int64_t offset);
int Sync(int descriptor);
// A sync that a thread makes behind a file's writer, who goes on writing, so that the writer's own
// sync finds little left to do. For a power cut it is none: what it wrote may still be undone.
int SyncBehind(int descriptor);
int Rename(const char* from, const char* to);
int Unlink(const char* file);
int Truncate(int descriptor, int64_t size);

// For a file layer of another's that writes by its own means (SQLite's), the same plan, by the
// file's name: false, with errno, when the write or sync is the one to fail. `replaced` gives what
// the write would overwrite and the file's size, for a power cut to put back; it is called only
// when a power cut is planned.
struct Replaced {
  std::string bytes;
  int64_t size = 0;
};
bool MayWriteNamed(const char* file, int64_t offset, size_t size,
                   const std::function<Replaced()>& replaced);
bool MaySyncNamed(const char* file);
// Before such a file is cut to `size`, for a power cut to put back what was cut.
void WillTruncateNamed(const char* file, int64_t size, const std::function<Replaced()>& replaced);

// Called by the program as the last thing before it ends, so that a test can see whether what it
// said it had written was on the disk.
void PowerCutAtTheEnd();

}  // namespace qv::seam
