#include "platform/database/drivers/directory/staging_area.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/path.h"

namespace qv::db {

namespace fs = std::filesystem;

StagingArea::StagingArea(const std::string& destination)
    : destination_(destination), folder_(fs::path(destination).replace_filename(".new-XXXXXX")) {
  if (!mkdtemp(folder_.data())) throw SystemError(errno, destination);
  table_file_ = folder_ / fs::path(destination).filename();
}

StagingArea::~StagingArea() {
  std::error_code ignored;
  if (!holds_old_files_) fs::remove_all(folder_, ignored);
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
