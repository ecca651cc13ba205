// Files and directories. Every failure throws an Error that names the file.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/date_time.h"
#include "platform/system/path.h"

namespace qv {

// The absolute name by which the operating system knows the path. Each component is found without
// regard to case; one that does not exist stays as written. A component with a lower-case letter
// still has its case, so its exact match wins. Otherwise two entries that fit are kAmbiguousPath.
std::string Locate(const Path& path);

// The path to show a user: as the operating system knows it where Locate finds it, for a path that
// the library keeps in upper case names another file on a system that tells case apart. A path
// that is missing, or ambiguous, is shown as given.
std::string ShownPath(const Path& path);

bool IsFile(const Path& path);
bool IsDirectory(const Path& path);
// Whether both name one file, by whatever spelling or link, whether or not it exists yet.
bool IsSameFile(const Path& a, const Path& b);
int64_t FileSize(const Path& path);
// In universal time; none for a missing file.
std::optional<DateTime> ModifiedTime(const Path& path);

// The names, sorted without regard to case.
std::vector<std::string> ListFiles(const Path& directory);
std::vector<std::string> ListDirectories(const Path& directory);

void MakeDirectories(const Path& directory);
void RemoveFile(const Path& path);                  // a missing file counts as removed
void RenameFile(const Path& from, const Path& to);  // replaces `to` in one step, durably
void CopyFile(const Path& from, const Path& to);    // `to` is complete or untouched
// Gives a file that was made from another the other's permissions, so that a copy of a private file
// is no less private.
void CopyPermissions(const Path& from, const Path& to);

std::string ReadFile(const Path& path);
// A reader, or a crash, sees the old content or the new. An existing file keeps its permissions.
void ReplaceFile(const Path& path, std::string_view bytes, int permissions = 0666);
void AppendToFile(const Path& path, std::string_view bytes);

// An open file, unbuffered. It is not passed on to programs that are started.
class File {
 public:
  enum class Mode {
    kRead,
    kUpdate,  // read and write a file that exists
    kCreate,  // read and write a file that is made, or emptied
    kAppend,  // write at the end of a file that is made when missing
  };

  File() = default;
  File(const Path& path, Mode mode);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();  // closes without a word; a writer calls Close

  bool is_open() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  const std::string& name() const { return name_; }

  int64_t Size() const;
  // Fewer bytes than asked for means the end of the file.
  size_t ReadAt(int64_t offset, char* buffer, size_t size) const;
  // Throws kPastEndOfFile, before it allocates, when the file does not hold them all.
  std::string ReadExactly(int64_t offset, size_t size) const;

  void Write(std::string_view bytes);
  void WriteAt(int64_t offset, std::string_view bytes);
  // The pieces one after another, as one write.
  void WriteAt(int64_t offset, std::span<const std::string_view> pieces);
  void Truncate(int64_t size);
  // Also reports what a sync behind the writer met (StartWriteBack).
  void Sync();
  // Has the system begin to write so many bytes from `offset` to the disk, or all to the end for a
  // length of 0, and, once a few megabytes more have been written since the last sync, a thread of
  // its own sync the whole file behind the writer, and returns at once, so that a later Sync finds
  // little left to wait for: a disk that keeps what it is given in a cache of its own, as the host
  // of a virtual one does, may otherwise hold it all until that Sync. Only a hint: what fails here,
  // Sync reports.
  void StartWriteBack(int64_t offset, int64_t length);
  void Close();

  // An advisory lock on the whole file, of both kinds (flock's and fcntl's), held until it is
  // closed; false when another process holds a lock of either kind on any part of it.
  bool TryLock();

  // False once another program has deleted the file or put another in its place: what is written
  // to it then reaches nobody.
  bool IsAtItsPath() const;

 private:
  class Behind;
  // Once no sync behind the writer is under way or yet to begin.
  void LetBehindGo() noexcept;

  int descriptor_ = -1;
  std::string name_;
  std::shared_ptr<Behind> behind_;  // from the first StartWriteBack that asks for it
  int64_t unsynced_ = 0;            // bytes written since a sync was made or asked for
};

// A lock on a file's name rather than on its content, which a file that is written whole and then
// renamed into place would take with it: it is held on "<name>.lock" beside the file, which goes
// when the lock is let go and which a killed holder leaves for the next to take. Every copy of the
// program honours it; other programs know nothing of it.
class NameLock {
 public:
  NameLock() = default;
  // Throws kPermissionDenied when another holds it.
  explicit NameLock(const Path& file);
  NameLock(NameLock&& other) noexcept = default;
  NameLock& operator=(NameLock&& other) noexcept;
  ~NameLock();

 private:
  void LetGo() noexcept;

  File lock_;
};

}  // namespace qv
