#include "platform/system/file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/error.h"
#include "platform/system/failure_seam.h"
#include "platform/system/guards.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCopyBlock = 1 << 20;
// A sync behind a writer asks the disk for little more than what the writer has added since the
// last, and each is a flush of the disk's cache.
constexpr int64_t kSyncBehindStep = 8 << 20;

// Makes a system call, again when a signal interrupts it, and throws when it fails.
template <class Call>
auto Checked(const std::string& file, Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0) return result;
    if (errno != EINTR) throw SystemError(errno, file);
  }
}

int OpenFlags(File::Mode mode) {
  switch (mode) {
    case File::Mode::kUpdate:
      return O_RDWR;
    case File::Mode::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::kAppend:
      return O_RDWR | O_CREAT | O_APPEND;
    default:
      return O_RDONLY;
  }
}

int OpenDescriptor(const std::string& name, int flags, int permissions) {
  const int descriptor = open(name.c_str(), flags | O_CLOEXEC, permissions);
  if (descriptor >= 0) return descriptor;
  const int reason = errno;
  const bool no_directory = reason == ENOENT && access(fs::path(name).parent_path().c_str(), F_OK);
  throw SystemError(no_directory ? ENOTDIR : reason, name);
}

// Until its directory is synced, a rename may be undone by a power cut. Not every file system can
// flush a directory, and says so (EINVAL); any other failure is the disk's, and may have lost the
// rename. A failure names `reported`.
void RenameDurably(const std::string& from, const std::string& to, const std::string& reported) {
  Checked(reported, [&] { return seam::Rename(from.c_str(), to.c_str()); });
  const int directory = open(fs::path(to).parent_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (directory < 0) return;
  const ScopeExit close_it([directory] { close(directory); });
  if (seam::Sync(directory) != 0 && errno != EINVAL) throw SystemError(errno, reported);
}

// The drafts of a file are its name, a number in hexadecimal and ".new".
bool IsDraftOf(std::string_view draft, std::string_view file) {
  if (!draft.starts_with(file) || !draft.ends_with(".new")) return false;
  const std::string_view number = draft.substr(file.size(), draft.size() - file.size() - 4);
  return number.size() > 1 && number[0] == '.' &&
         number.find_first_not_of("0123456789abcdef", 1) == number.npos;
}

// A writer holds its draft locked, so one that can be locked was left by a writer that was killed.
void RemoveAbandonedDrafts(const std::string& name) {
  const fs::path file(name);
  std::error_code error;
  for (fs::directory_iterator entry(file.parent_path(), error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    if (!IsDraftOf(entry->path().filename().native(), file.filename().native())) continue;
    const int descriptor = open(entry->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) unlink(entry->path().c_str());
    close(descriptor);
  }
}

// A new draft, and a descriptor that holds its lock. One that a sweep took away before the lock
// was had is made again, under another name.
std::pair<std::string, int> MakeDraft(const std::string& name, int permissions) {
  for (;;) {
    std::string draft = fmt::format("{}.{:x}.new", name, std::random_device()());
    const int held = OpenDescriptor(draft, O_RDWR | O_CREAT | O_EXCL, permissions);
    struct stat status;
    if (flock(held, LOCK_EX | LOCK_NB) == 0 && fstat(held, &status) == 0 && status.st_nlink > 0) {
      return {std::move(draft), held};
    }
    close(held);
  }
}

// Has `fill` write a new file beside the old one, then puts it in its place. A link is followed.
void WriteBeside(const Path& path, int permissions, const std::function<void(File&)>& fill) {
  std::string name = Locate(path);
  struct stat old;
  const bool exists = stat(name.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) throw SystemError(EISDIR, name);
    Checked(name, [&] { return access(name.c_str(), W_OK); });
    name = fs::canonical(name);
  }
  RemoveAbandonedDrafts(name);
  const auto [draft, held] = MakeDraft(name, exists ? 0600 : permissions | 0600);
  const ScopeExit unlock([held] { close(held); });
  ScopeExit discard([&] { unlink(draft.c_str()); });

  File file(draft, File::Mode::kUpdate);
  fill(file);
  if (exists) Checked(name, [&] { return fchmod(file.descriptor(), old.st_mode & 0777); });
  file.Sync();
  file.Close();
  RenameDurably(draft, name, name);
  discard.Dismiss();
}

struct stat StatusOf(const File& file) {
  struct stat status;
  Checked(file.name(), [&] { return fstat(file.descriptor(), &status); });
  return status;
}

}  // namespace

void MakeDirectories(const Path& directory) {
  const std::string name = Locate(directory);
  std::error_code error;
  fs::create_directories(name, error);
  if (error) throw SystemError(error.value(), name);
}

void RemoveFile(const Path& path) {
  const std::string name = Locate(path);
  if (seam::Unlink(name.c_str()) != 0 && errno != ENOENT) throw SystemError(errno, name);
}

void RenameFile(const Path& from, const Path& to) {
  const std::string name = Locate(from);
  RenameDurably(name, Locate(to), name);
}

void CopyFile(const Path& from, const Path& to) {
  const File source(from, File::Mode::kRead);
  WriteBeside(to, StatusOf(source).st_mode & 0777, [&](File& copy) {
    std::string block(kCopyBlock, '\0');
    int64_t offset = 0;
    while (const size_t size = source.ReadAt(offset, block.data(), block.size())) {
      copy.Write({block.data(), size});
      copy.StartWriteBack(offset, static_cast<int64_t>(size));
      offset += size;
    }
  });
}

void CopyPermissions(const Path& from, const Path& to) {
  struct stat status;
  const std::string source = Locate(from);
  Checked(source, [&] { return stat(source.c_str(), &status); });
  const std::string target = Locate(to);
  Checked(target, [&] { return chmod(target.c_str(), status.st_mode & 0777); });
}

std::string ReadFile(const Path& path) {
  const File file(path, File::Mode::kRead);
  std::string bytes(file.Size(), '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

void ReplaceFile(const Path& path, std::string_view bytes, int permissions) {
  WriteBeside(path, permissions, [&](File& file) { file.Write(bytes); });
}

void AppendToFile(const Path& path, std::string_view bytes) {
  File file(path, File::Mode::kAppend);
  file.Write(bytes);
  file.Close();
}

// A file's share of the thread that syncs files behind their writers, one after another. The
// thread is never stopped, for a file may still ask as the program ends; a file that is closed
// first waits for a sync of its own that is under way, and drops one that has not begun.
class File::Behind {
 public:
  explicit Behind(int descriptor) : descriptor_(descriptor) {}

  // Unless the file is already to be synced.
  static void Ask(const std::shared_ptr<Behind>& file) {
    {
      const std::lock_guard lock(file->mutex_);
      if (file->asked_) return;
      file->asked_ = true;
    }
    Queue& queue = TheQueue();
    {
      const std::lock_guard lock(queue.mutex);
      queue.files.push_back(file);
    }
    queue.asked.notify_one();
  }

  // For the writer's own sync, which does the work of one that has not begun: once a sync under way
  // has ended, the errno of the first that failed since the last call, or 0. The system tells of a
  // failed write-back once to each opening of a file, and a sync behind the writer, made on the
  // writer's own descriptor, may be the one that hears of it.
  int Settle() {
    std::unique_lock lock(mutex_);
    asked_ = false;
    ended_.wait(lock, [this] { return !under_way_; });
    return std::exchange(failure_, 0);
  }

  // Once a sync under way has ended; none begins after, as the file asks for none.
  void LetGo() noexcept {
    std::unique_lock lock(mutex_);
    asked_ = false;
    ended_.wait(lock, [this] { return !under_way_; });
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable asked;
    std::deque<std::shared_ptr<Behind>> files;
  };

  static Queue& TheQueue() {
    static Queue* const queue = [] {
      auto* made = new Queue;  // never destroyed, as the thread that waits on it never ends
      std::thread([made] { SyncAsked(*made); }).detach();
      return made;
    }();
    return *queue;
  }

  [[noreturn]] static void SyncAsked(Queue& queue) {
    for (;;) {
      std::shared_ptr<Behind> file;
      {
        std::unique_lock lock(queue.mutex);
        queue.asked.wait(lock, [&] { return !queue.files.empty(); });
        file = std::move(queue.files.front());
        queue.files.pop_front();
      }
      file->Sync();
    }
  }

  void Sync() {
    {
      const std::lock_guard lock(mutex_);
      if (!asked_) return;  // the writer has synced, or let go
      asked_ = false;       // what is written from now on needs a sync of its own
      under_way_ = true;
    }
    const int failure = seam::SyncBehind(descriptor_) == 0 || errno == EINVAL ? 0 : errno;
    {
      const std::lock_guard lock(mutex_);
      under_way_ = false;
      if (failure_ == 0) failure_ = failure;
    }
    ended_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable ended_;
  const int descriptor_;
  bool asked_ = false;
  bool under_way_ = false;
  int failure_ = 0;
};

File::File(const Path& path, Mode mode) : name_(Locate(path)) {
  if (std::error_code error; fs::is_directory(name_, error)) throw SystemError(EISDIR, name_);
  descriptor_ = OpenDescriptor(name_, OpenFlags(mode), 0666);
}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      name_(std::move(other.name_)),
      behind_(std::move(other.behind_)),
      unsynced_(std::exchange(other.unsynced_, 0)) {}

File& File::operator=(File&& other) noexcept {
  File taken(std::move(other));
  std::swap(descriptor_, taken.descriptor_);
  std::swap(name_, taken.name_);
  std::swap(behind_, taken.behind_);
  std::swap(unsynced_, taken.unsynced_);
  return *this;
}

File::~File() {
  LetBehindGo();
  if (is_open()) close(descriptor_);
}

int64_t File::Size() const { return StatusOf(*this).st_size; }

size_t File::ReadAt(int64_t offset, char* buffer, size_t size) const {
  size_t done = 0;
  while (done < size) {
    const ssize_t count = Checked(
        name_, [&] { return pread(descriptor_, buffer + done, size - done, offset + done); });
    if (count == 0) break;
    done += count;
  }
  return done;
}

std::string File::ReadExactly(int64_t offset, size_t size) const {
  const int64_t file_size = Size();
  if (offset >= 0 && offset <= file_size && size <= static_cast<size_t>(file_size - offset)) {
    std::string bytes(size, '\0');
    if (ReadAt(offset, bytes.data(), size) == size) return bytes;
  }
  throw Error(kPastEndOfFile, "Input past end of file: " + name_);
}

void File::Write(std::string_view bytes) {
  unsynced_ += std::ssize(bytes);
  while (!bytes.empty()) {
    bytes.remove_prefix(
        Checked(name_, [&] { return seam::Write(descriptor_, bytes.data(), bytes.size()); }));
  }
}

void File::WriteAt(int64_t offset, std::string_view bytes) {
  unsynced_ += std::ssize(bytes);
  while (!bytes.empty()) {
    const ssize_t count = Checked(
        name_, [&] { return seam::WriteAt(descriptor_, bytes.data(), bytes.size(), offset); });
    bytes.remove_prefix(count);
    offset += count;
  }
}

void File::WriteAt(int64_t offset, std::span<const std::string_view> pieces) {
  std::vector<iovec> rest;
  rest.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    rest.push_back({.iov_base = const_cast<char*>(piece.data()), .iov_len = piece.size()});
    unsynced_ += std::ssize(piece);
  }
  for (size_t first = 0; first < rest.size();) {
    const int count = static_cast<int>(std::min<size_t>(rest.size() - first, IOV_MAX));
    auto written = static_cast<size_t>(
        Checked(name_, [&] { return seam::WriteAt(descriptor_, &rest[first], count, offset); }));
    offset += static_cast<int64_t>(written);
    for (; first < rest.size() && written >= rest[first].iov_len; ++first) {
      written -= rest[first].iov_len;
    }
    if (written > 0) {
      rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + written;
      rest[first].iov_len -= written;
    }
  }
}

void File::Truncate(int64_t size) {
  Checked(name_, [&] { return seam::Truncate(descriptor_, size); });
}

void File::Sync() {
  const int failed_behind = behind_ ? behind_->Settle() : 0;
  // A pipe or a terminal has nothing to make durable.
  if (seam::Sync(descriptor_) != 0 && errno != EINVAL) throw SystemError(errno, name_);
  unsynced_ = 0;
  if (failed_behind != 0) throw SystemError(failed_behind, name_);
}

void File::StartWriteBack(int64_t offset, int64_t length) {
  sync_file_range(descriptor_, offset, length, SYNC_FILE_RANGE_WRITE);
  if (unsynced_ < kSyncBehindStep) return;
  unsynced_ = 0;
  if (!behind_) behind_ = std::make_shared<Behind>(descriptor_);
  try {
    Behind::Ask(behind_);
  } catch (const std::system_error&) {
    // No thread to be had: Sync does it all.
  }
}

void File::Close() {
  LetBehindGo();
  if (is_open() && close(std::exchange(descriptor_, -1)) != 0) throw SystemError(errno, name_);
}

void File::LetBehindGo() noexcept {
  if (behind_) std::exchange(behind_, nullptr)->LetGo();
}

bool File::IsAtItsPath() const {
  const struct stat open = StatusOf(*this);
  struct stat named {};
  if (stat(name_.c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw SystemError(errno, name_);
  }
  return open.st_nlink > 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

NameLock::NameLock(const Path& file) {
  const std::string located = Locate(file);
  const std::string name = located + ".lock";
  // The holder before may have let go, and removed the file, between its opening and its locking.
  do {
    lock_ = File(name, File::Mode::kAppend);
    if (!lock_.TryLock()) {
      lock_ = File();
      throw Error(kPermissionDenied,
                  fmt::format("'{}' is being written by another user.", located));
    }
  } while (!lock_.IsAtItsPath());
}

NameLock& NameLock::operator=(NameLock&& other) noexcept {
  LetGo();
  lock_ = std::move(other.lock_);
  return *this;
}

NameLock::~NameLock() { LetGo(); }

void NameLock::LetGo() noexcept {
  if (!lock_.is_open()) return;
  unlink(lock_.name().c_str());
  lock_ = File();
}

bool File::TryLock() {
  if (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return false;
    throw SystemError(errno, name_);
  }
  ScopeExit unlock([this] { flock(descriptor_, LOCK_UN); });
  // Many programs lock with fcntl, and such locks and flock's do not see each other. A file that is
  // open only for reading can hold no write lock of that kind, so it takes a read lock and looks
  // for any other.
  const bool writable = (fcntl(descriptor_, F_GETFL) & O_ACCMODE) != O_RDONLY;
  struct flock range = {.l_type = static_cast<short>(writable ? F_WRLCK : F_RDLCK),
                        .l_whence = SEEK_SET};
  if (fcntl(descriptor_, F_OFD_SETLK, &range) != 0) {
    if (errno == EAGAIN || errno == EACCES) return false;
    throw SystemError(errno, name_);
  }
  if (!writable) {
    range = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
    if (fcntl(descriptor_, F_OFD_GETLK, &range) != 0) throw SystemError(errno, name_);
    if (range.l_type != F_UNLCK) {
      range = {.l_type = F_UNLCK, .l_whence = SEEK_SET};
      fcntl(descriptor_, F_OFD_SETLK, &range);
      return false;
    }
  }
  unlock.Dismiss();
  return true;
}

}  // namespace qv
