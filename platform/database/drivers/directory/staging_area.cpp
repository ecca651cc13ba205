#include "platform/database/drivers/directory/staging_area.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/path.h"

namespace qv::db {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPattern = ".new-XXXXXX";

bool IsStagingFolder(std::string_view name) {
  return name.size() == kFolderPattern.size() && name.starts_with(kFolderPattern.substr(0, 5));
}

// Where a failed exchange left them.
bool HoldsOldFiles(const std::string& folder) {
  return std::ranges::any_of(ListFiles(folder),
                             [](const std::string& name) { return name.ends_with(".old"); });
}

// A descriptor of the folder, which holds the lock until it is closed; -1 where another holds it.
int LockFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

void StagingArea::RemoveAbandoned(const std::string& directory) noexcept {
  try {
    for (const std::string& name : ListDirectories(directory)) {
      if (!IsStagingFolder(name)) continue;
      const std::string folder = (Path(directory) / name).text();
      const int lock = LockFolder(folder);
      if (lock < 0) continue;
      const ScopeExit unlock([lock] { close(lock); });
      std::error_code ignored;
      if (!HoldsOldFiles(folder)) fs::remove_all(folder, ignored);
    }
  } catch (const Error&) {
    // A directory that cannot be tidied can still be used.
  }
}

StagingArea::StagingArea(const std::string& destination)
    : destination_(destination),
      folder_(fs::path(destination).replace_filename(std::string(kFolderPattern))) {
  if (!mkdtemp(folder_.data())) throw SystemError(errno, destination);
  lock_ = LockFolder(folder_);
  table_file_ = folder_ / fs::path(destination).filename();
}

StagingArea::~StagingArea() {
  std::error_code ignored;
  if (!holds_old_files_) fs::remove_all(folder_, ignored);
  if (lock_ >= 0) close(lock_);
}

void StagingArea::MoveIntoPlace(const std::vector<std::string>& old_files) {
  const Path directory = Path(destination_).Parent();
  std::vector<std::string> companions = ListFiles(folder_);
  std::erase(companions, Path(table_file_).FileName());
  // The new files are no more open than the table that they replace: memos and indexes hold its
  // records too.
  if (!old_files.empty()) {
    CopyPermissions(destination_, table_file_);
    for (const std::string& name : companions) CopyPermissions(destination_, Path(folder_) / name);
  }

  // The table's own file leaves first and arrives last, so that it is never found with the memos or
  // the indexes of the other table. Alone, it is replaced in one step.
  std::vector<std::pair<Path, Path>> moves;
  if (old_files.size() > 1 || !companions.empty()) {
    for (const Path file : old_files)
      moves.emplace_back(file, Path(folder_) / (file.FileName() + ".old"));
  }
  for (const std::string& name : companions)
    moves.emplace_back(Path(folder_) / name, directory / name);
  moves.emplace_back(table_file_, destination_);

  size_t done = 0;
  try {
    for (; done < moves.size(); ++done) RenameFile(moves[done].first, moves[done].second);
  } catch (const Error&) {
    holds_old_files_ = true;
    while (done-- > 0) RenameFile(moves[done].second, moves[done].first);
    holds_old_files_ = false;
    throw;
  }
}

}  // namespace qv::db
