/*
 * Names the files beside a table and takes an index through its cycle: SetIndexAside renames it,
 * FindIndexFile looks under both names, and PublishIndex puts a rebuilt one back.
 */
#include "platform/database/drivers/directory/table_files.h"

#include <filesystem>
#include <system_error>

#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv::db {

std::string TableNameOf(const std::string& table_file) {
  return std::filesystem::path(table_file).stem();
}

std::string Companion(const std::string& table_file, std::string_view extension) {
  std::filesystem::path path(table_file);
  const std::string own = path.extension();
  // An extension with any capital counts as upper case: 'Orders.Dbf' with 'abc' asks for
  // 'Orders.ABC', 'orders.dbf' for 'orders.abc'.
  return Locate(
      path.replace_extension(own == Lower(own) ? Lower(extension) : Upper(extension)).string());
}

std::string SetAsideName(const std::string& index_file) { return Locate(index_file + ".stale"); }

void SetIndexAside(const std::string& index_file) {
  if (IsFile(index_file)) RenameFile(index_file, SetAsideName(index_file));
}

std::optional<std::string> FindIndexFile(const std::string& index_file) {
  // Where both exist, the one in place wins.
  for (const std::string& name : {index_file, SetAsideName(index_file)}) {
    if (IsFile(name)) return name;
  }
  return std::nullopt;
}

void PublishIndex(const std::string& index_file, const std::function<void(File&)>& write) {
  namespace fs = std::filesystem;
  const std::string aside = SetAsideName(index_file);
  const std::string draft = index_file + ".new";
  std::error_code ignored;
  const ScopeExit tidy([&] { fs::remove(draft, ignored); });

  File file(draft, File::Mode::kCreate);
  write(file);
  // The draft is synced and closed before the renaming, so that the index's name goes only to a
  // completely written file.
  file.Sync();
  file.Close();

  // It gets back the spelling and the permissions that it had.
  const bool was_aside = IsFile(aside);
  if (was_aside) fs::permissions(draft, fs::status(aside, ignored).permissions(), ignored);
  // Dropping the last extension turns 'Orders.ABC.stale' back into 'Orders.ABC'. After the
  // renaming `tidy` finds no draft to remove.
  RenameFile(draft, was_aside ? fs::path(aside).replace_extension().string() : index_file);
  RemoveFile(aside);
}

}  // namespace qv::db
