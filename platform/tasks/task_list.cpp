#include "platform/tasks/task_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/system/error.h"

namespace qv {
namespace {

constexpr mode_t kPrivate = 0600;
constexpr off_t kToTheEnd = 0;

std::string LockPath(const std::string& path) { return path + ".lock"; }

Descriptor Open(const std::string& path, int flags) {
  return Descriptor::Checked(open(path.c_str(), flags | O_CLOEXEC, kPrivate), path.c_str());
}

bool TryLock(const Descriptor& file, short type, off_t start, off_t length) {
  struct flock range = {.l_type = type, .l_whence = SEEK_SET, .l_start = start, .l_len = length};
  if (fcntl(file.get(), F_OFD_SETLK, &range) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  throw SystemError(errno, "task list");
}

bool IsLocked(const Descriptor& file, off_t start, off_t length) {
  struct flock range = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = start, .l_len = length};
  return fcntl(file.get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

bool WasRemoved(const Descriptor& file) {
  struct stat status;
  return fstat(file.get(), &status) == 0 && status.st_nlink == 0;
}

}  // namespace

std::unique_ptr<Claim> Claim::Take(const TaskDirectory& directory, SharedName name) {
  const std::string path = directory.PathOf(name);
  while (true) {
    Descriptor lock = Open(LockPath(path), O_RDWR | O_CREAT);
    if (!TryLock(lock, F_WRLCK, 0, kToTheEnd)) return nullptr;
    if (WasRemoved(lock)) continue;  // by its last holder, just now
    unlink(path.c_str());            // what a killed holder left behind
    return std::make_unique<Claim>(path, std::move(lock));
  }
}

bool Claim::IsHeld(const TaskDirectory& directory, SharedName name) {
  const Descriptor lock(open(LockPath(directory.PathOf(name)).c_str(), O_RDONLY | O_CLOEXEC));
  return lock && IsLocked(lock, 0, kToTheEnd);
}

Claim::Claim(std::string path, Descriptor lock)
    : path_(std::move(path)),
      lock_path_(LockPath(path_)),
      lock_(std::move(lock)),
      owner_(getpid()) {}

void Claim::Release() {
  if (lock_ && owner_ == getpid()) {
    unlink(path_.c_str());
    unlink(lock_path_.c_str());
  }
  lock_.Close();
}

// A member locks the byte whose offset is its process id.
Roster::Roster(const TaskDirectory& directory, std::string_view name)
    : file_(Open(directory.PathOf({SharedName::Kind::kRoster, name}), O_RDWR | O_CREAT)) {}

void Roster::Join() { TryLock(file_, F_RDLCK, getpid(), 1); }

bool Roster::Contains(pid_t task) const { return task > 0 && IsLocked(file_, task, 1); }

bool Roster::HasOthers() const {
  return IsLocked(file_, 0, getpid()) || IsLocked(file_, getpid() + 1, kToTheEnd);
}

// The line is a named pipe that nobody writes to. It hangs up when its last writer closes it.
Descriptor HoldLine(const TaskDirectory& directory, std::string_view name) {
  const std::string path = directory.PathOf({SharedName::Kind::kLine, name});
  mkfifo(path.c_str(), kPrivate);
  return Open(path, O_RDWR);
}

Descriptor WatchLine(const TaskDirectory& directory, std::string_view name) {
  const std::string path = directory.PathOf({SharedName::Kind::kLine, name});
  const bool was_held = mkfifo(path.c_str(), kPrivate) != 0;
  // A reader hears of no writer that left before it came, so one stands in for those.
  const Descriptor stand_in = was_held ? Open(path, O_RDWR) : Descriptor();
  return Open(path, O_RDONLY | O_NONBLOCK);
}

}  // namespace qv
