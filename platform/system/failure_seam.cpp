/*
 * Puts a check before the system calls that change files. Writes, syncs, renames and unlinks are
 * counted by one plan for the whole process, read from the environment at its first use; the one
 * that the plan picks is not made, and its caller gets a failure with errno set. When a power cut
 * is planned, the plan also records what each write or cut is about to replace, drops a file's
 * records at its sync, and plays the rest back when the power goes. A mutex guards the counting
 * and recording. Outside a test build the checks are empty.
 */
#include "platform/system/failure_seam.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv::seam {
namespace {

#ifdef QUORVEL_TEST_BUILD

// The first six values index counts_, and Parse turns a position in kNames into a value, so all
// three must keep one order. kPower is only ever planned, never passed to Fails; nor is kNone,
// which would lie past the end of counts_.
enum class Operation { kWrite, kSync, kRename, kUnlink, kPower, kSyncBehind, kNone };

// What a write replaced, to be put back when the power goes before the file was synced.
struct Undo {
  std::string file;
  int64_t offset;
  // Shorter than the write when that runs past the end: for 30 bytes at offset 90 of a 100-byte
  // file, 10 bytes are kept and size_before is 100.
  std::string before;
  int64_t size_before;
};

std::string NameOf(int descriptor);

class Plan {
 public:
  static Plan& Instance() {
    static Plan& plan = *new Plan;  // for the writes of the last destructors too
    return plan;
  }

  // True when this operation is the one that the plan makes fail.
  bool Fails(Operation operation) {
    const std::lock_guard lock(mutex_);
    // Counting starts at 1 and goes on after the failure, so a plan fails one operation and a
    // retry of it goes through.
    const int64_t count = ++counts_[static_cast<int>(operation)];
    WriteCounts();
    // A power cut is met by counting writes: with power:3 the third write answers true here.
    const bool planned =
        operation == failing_ || (operation == Operation::kWrite && failing_ == Operation::kPower);
    return planned && count == at_;
  }
  bool CutsPower() const { return failing_ == Operation::kPower; }

  void RememberNamed(const char* file, int64_t offset, const std::function<Replaced()>& replaced) {
    // Read without the lock, as failing_ is set while the Plan is constructed and never after.
    if (failing_ != Operation::kPower) return;
    // Called before the lock is taken, so that the caller's code never runs while mutex_ is held.
    Replaced before = replaced();
    const std::lock_guard lock(mutex_);
    undos_.push_back({.file = file,
                      .offset = offset,
                      .before = std::move(before.bytes),
                      .size_before = before.size});
  }
  void ForgetNamed(const char* file) {
    if (failing_ != Operation::kPower) return;
    const std::lock_guard lock(mutex_);
    std::erase_if(undos_, [&](const Undo& undo) { return undo.file == file; });
  }

  // A file is known by its name, for a descriptor may be closed, and its number used again, before
  // the power goes.
  void Remember(int descriptor, int64_t offset, size_t size) {
    if (failing_ != Operation::kPower) return;
    const std::lock_guard lock(mutex_);
    // A negative offset means a write at the file's own position; with O_APPEND that is the end,
    // wherever the position stands.
    if (offset < 0) {
      offset = (fcntl(descriptor, F_GETFL) & O_APPEND) ? lseek(descriptor, 0, SEEK_END)
                                                       : lseek(descriptor, 0, SEEK_CUR);
    }
    Undo undo{.file = NameOf(descriptor),
              .offset = offset,
              .before = std::string(size, '\0'),
              .size_before = lseek(descriptor, 0, SEEK_END)};
    const ssize_t read = pread(descriptor, undo.before.data(), size, offset);
    // A failed pread gives -1, which as a size would be enormous, so it counts as no bytes.
    undo.before.resize(read > 0 ? read : 0);
    undos_.push_back(std::move(undo));
  }
  void Forget(int descriptor) {
    if (failing_ != Operation::kPower) return;
    const std::lock_guard lock(mutex_);
    const std::string file = NameOf(descriptor);
    std::erase_if(undos_, [&](const Undo& undo) { return undo.file == file; });
  }

  // What the disk would hold after the power went: each file as it was at its last sync.
  void PutBackUnsynced() {
    // Newest first, since a later record may hold bytes that an earlier write put there. Where A
    // became B and then C, the records hold A and B, and putting back B, then A, ends at A.
    for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
      const int descriptor = open(undo->file.c_str(), O_WRONLY | O_CLOEXEC);
      if (descriptor < 0) continue;  // removed since: its name is all the disk would keep
      if (!undo->before.empty()) {
        if (pwrite(descriptor, undo->before.data(), undo->before.size(), undo->offset) < 0) {
          std::perror(undo->file.c_str());
        }
      }
      // Comes after the bytes are back and takes off whatever the writes had added past the old
      // end.
      if (ftruncate(descriptor, undo->size_before) != 0) std::perror(undo->file.c_str());
      close(descriptor);
    }
  }
  [[noreturn]] void CutPower() {
    PutBackUnsynced();
    // Gives 137, the status a shell reports for a process killed by signal 9. _exit runs no
    // destructors or atexit handlers and flushes no stdio buffers, so these add nothing to the
    // files just put back.
    _exit(128 + 9);
  }
  bool CutsPowerAtTheEnd() const { return failing_ == Operation::kPower && at_end_; }

  // After each operation, since the program may end without running what atexit would.
  void WriteCounts() const {
    if (counts_file_ < 0) return;
    char text[128];
    const int size = std::snprintf(
        text, sizeof(text), "write %lld\nsync %lld\nrename %lld\nunlink %lld\nbehind %lld\n",
        static_cast<long long>(counts_[0]), static_cast<long long>(counts_[1]),
        static_cast<long long>(counts_[2]), static_cast<long long>(counts_[3]),
        static_cast<long long>(counts_[5]));
    // Counts only grow, so each text is at least as long as this process's last and covers it from
    // offset 0. The call is a plain pwrite because Write would come back to Fails and lock mutex_,
    // which is already held here.
    if (pwrite(counts_file_, text, size, 0) != size) std::perror("QUORVEL_FAIL_COUNTS");
  }

 private:
  Plan() {
    if (const char* text = std::getenv("QUORVEL_FAIL")) Parse(text);
    if (const char* file = std::getenv("QUORVEL_FAIL_COUNTS")) {
      counts_file_ = open(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    }
  }

  void Parse(std::string_view text) {
    constexpr std::string_view kNames[] = {"write", "sync", "rename", "unlink", "power", "behind"};
    const size_t colon = text.find(':');
    for (int i = 0; i < 6; ++i) {
      // "sync:2" matches at 1, which is kSync, and at_ becomes 2. An unlisted name leaves kNone,
      // and nothing fails.
      if (text.substr(0, colon) == kNames[i]) failing_ = static_cast<Operation>(i);
    }
    if (colon == std::string_view::npos) return;
    at_end_ = text.substr(colon + 1) == "end";
    // No count ever equals 0, so power:end lets every write through while its records pile up for
    // EndOfProcess.
    at_ = at_end_ ? 0 : std::atoll(std::string(text.substr(colon + 1)).c_str());
  }

  std::mutex mutex_;
  Operation failing_ = Operation::kNone;
  int64_t at_ = 0;
  bool at_end_ = false;     // power:end, once the process has done all it would
  int64_t counts_[6] = {};  // by operation: a power cut is counted as the write that it cuts
  int counts_file_ = -1;
  std::vector<Undo> undos_;  // in the order of the writes
};

std::string NameOf(int descriptor) {
  char name[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t size = readlink(link.c_str(), name, sizeof(name));
  // readlink adds no terminating null, so the string takes its length from the result.
  return size > 0 ? std::string(name, size) : link;
}

// Before a write: false, with errno, when it is the one to fail.
// Says on the standard error which file the plan made fail, for the test that reads it.
void Tell(const char* what, int descriptor) {
  std::fprintf(stderr, "QUORVEL_FAIL: %s %s\n", what, NameOf(descriptor).c_str());
}

// The write that fails is never made and so leaves no record. One that may go ahead is recorded
// first, while the old bytes can still be read.
bool MayWrite(int descriptor, int64_t offset, size_t size) {
  Plan& plan = Plan::Instance();
  if (plan.Fails(Operation::kWrite)) {
    Tell(plan.CutsPower() ? "power cut at a write of" : "failed a write of", descriptor);
    if (plan.CutsPower()) plan.CutPower();
    // Set last, since the calls that Tell makes may change errno.
    errno = ENOSPC;
    return false;
  }
  plan.Remember(descriptor, offset, size);
  return true;
}

bool MayWriteNamedFile(const char* file, int64_t offset,
                       const std::function<Replaced()>& replaced) {
  Plan& plan = Plan::Instance();
  if (plan.Fails(Operation::kWrite)) {
    std::fprintf(stderr, "QUORVEL_FAIL: %s %s\n",
                 plan.CutsPower() ? "power cut at a write of" : "failed a write of", file);
    if (plan.CutsPower()) plan.CutPower();
    errno = ENOSPC;
    return false;
  }
  plan.RememberNamed(file, offset, replaced);
  return true;
}

bool MaySyncNamedFile(const char* file) {
  Plan& plan = Plan::Instance();
  if (plan.Fails(Operation::kSync)) {
    std::fprintf(stderr, "QUORVEL_FAIL: failed a sync of %s\n", file);
    errno = EIO;
    return false;
  }
  plan.ForgetNamed(file);
  return true;
}

bool MaySync(int descriptor) {
  Plan& plan = Plan::Instance();
  if (plan.Fails(Operation::kSync)) {
    Tell("failed a sync of", descriptor);
    errno = EIO;
    return false;
  }
  plan.Forget(descriptor);
  return true;
}

// Has a counter of its own, so that syncs from a background thread do not shift which one sync:n
// picks.
bool MaySyncBehind(int descriptor) {
  Plan& plan = Plan::Instance();
  if (!plan.Fails(Operation::kSyncBehind)) return true;
  Tell("failed a sync behind the writer of", descriptor);
  errno = EIO;
  return false;
}

// Keeps no record, so a power cut does not turn a rename back; the same holds for MayUnlink.
bool MayRename(const char* to) {
  if (!Plan::Instance().Fails(Operation::kRename)) return true;
  std::fprintf(stderr, "QUORVEL_FAIL: failed a rename to %s\n", to);
  errno = EIO;
  return false;
}

bool MayUnlink(const char* file) {
  if (!Plan::Instance().Fails(Operation::kUnlink)) return true;
  std::fprintf(stderr, "QUORVEL_FAIL: failed an unlink of %s\n", file);
  errno = EIO;
  return false;
}

// A cut is undone as a write is: what lay past the new end is put back.
void WillTruncate(int descriptor, int64_t size) {
  const int64_t end = lseek(descriptor, 0, SEEK_END);
  // Cutting 100 bytes to 60 records the 40 bytes from offset 60 and the old size of 100.
  // Lengthening a file records nothing.
  if (end > size) Plan::Instance().Remember(descriptor, size, end - size);
}

void WillTruncateNamedFile(const char* file, int64_t size,
                           const std::function<Replaced()>& replaced) {
  Plan::Instance().RememberNamed(file, size, replaced);
}

void EndOfProcess() {
  Plan& plan = Plan::Instance();
  if (!plan.CutsPowerAtTheEnd()) return;
  std::fprintf(stderr, "QUORVEL_FAIL: power cut at the end\n");
  // The process is still running after this, so a later write would stay in the file.
  plan.PutBackUnsynced();
}

#else

// These must keep the signatures of the functions above, since the wrappers below call whichever
// set is compiled. Here the environment is not read and `replaced` is never called.
void WillTruncate(int, int64_t) {}
void WillTruncateNamedFile(const char*, int64_t, const std::function<Replaced()>&) {}
void EndOfProcess() {}
bool MayWrite(int, int64_t, size_t) { return true; }
bool MaySync(int) { return true; }
bool MaySyncBehind(int) { return true; }
bool MayRename(const char*) { return true; }
bool MayUnlink(const char*) { return true; }
bool MayWriteNamedFile(const char*, int64_t, const std::function<Replaced()>&) { return true; }
bool MaySyncNamedFile(const char*) { return true; }
#endif

}  // namespace

ssize_t Write(int descriptor, const void* bytes, size_t size) {
  if (!MayWrite(descriptor, -1, size)) return -1;  // at the file's own position
  return write(descriptor, bytes, size);
}

ssize_t WriteAt(int descriptor, const void* bytes, size_t size, int64_t offset) {
  if (!MayWrite(descriptor, offset, size)) return -1;
  return pwrite(descriptor, bytes, size, offset);
}

ssize_t WriteAt(int descriptor, const iovec* pieces, int count, int64_t offset) {
  size_t size = 0;
  // The pieces count as one write with one record: pieces of 3 and 5 bytes are a write of 8.
  for (int i = 0; i < count; ++i) size += pieces[i].iov_len;
  if (!MayWrite(descriptor, offset, size)) return -1;
  return pwritev(descriptor, pieces, count, offset);
}

int Sync(int descriptor) {
  if (!MaySync(descriptor)) return -1;
  return fdatasync(descriptor);
}

int SyncBehind(int descriptor) {
  if (!MaySyncBehind(descriptor)) return -1;
  return fdatasync(descriptor);
}

int Rename(const char* from, const char* to) {
  if (!MayRename(to)) return -1;
  return rename(from, to);
}

int Unlink(const char* file) {
  if (!MayUnlink(file)) return -1;
  return unlink(file);
}

int Truncate(int descriptor, int64_t size) {
  // Must come before the cut, after which the bytes past the new end are gone. A cut is not
  // counted, and no plan makes it fail.
  WillTruncate(descriptor, size);
  return ftruncate(descriptor, size);
}

// The size goes unused, because `replaced` brings the old bytes with their own length.
bool MayWriteNamed(const char* file, int64_t offset, size_t,
                   const std::function<Replaced()>& replaced) {
  return MayWriteNamedFile(file, offset, replaced);
}

bool MaySyncNamed(const char* file) { return MaySyncNamedFile(file); }

void WillTruncateNamed(const char* file, int64_t size, const std::function<Replaced()>& replaced) {
  WillTruncateNamedFile(file, size, replaced);
}

void PowerCutAtTheEnd() { EndOfProcess(); }

}  // namespace qv::seam
