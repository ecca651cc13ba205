/*
 * Runs a directory as a database by keeping a TableStore for each open table file in stores_ and
 * steering them from one nesting count, depth_. A store joins a transaction at its first write,
 * through Change, so Commit and Rollback act on the stores whose own depth equals depth_.
 * FinishIdleTables then finishes and drops stores that nobody uses, and keeps its first Error for
 * Sync to throw. Replacing and deleting a table bypass transactions: they work on its files and
 * then retire its store.
 */
#include "platform/database/drivers/directory/directory_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/directory/staging_area.h"
#include "platform/database/drivers/directory/store_cursor.h"
#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/errors.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// A name must not lead out of the directory.
bool IsTableName(std::string_view name) {
  // The explicit length of 10 keeps the final NUL in the set, which a view made from the bare
  // literal would leave out.
  constexpr std::string_view kForbidden("/\\:*?\"<>|\0", 10);
  return !IsBlank(name) && !name.starts_with('.') && name.find_first_of(kForbidden) == name.npos;
}

// Does the step for every table even when it fails for one, and then throws the first failure.
template <class Stores, class Step>
void ForAll(Stores& stores, Step step) {
  std::exception_ptr failure;
  for (auto& [file, store] : stores) {
    try {
      step(*store);
    } catch (const Error&) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

DirectoryDatabase::DirectoryDatabase(const Path& directory,
                                     std::shared_ptr<const TableFormat> format, bool read_only)
    : directory_(Locate(directory)), format_(std::move(format)), read_only_(read_only) {
  if (!IsDirectory(directory)) {
    throw Error(kInvalidPath, fmt::format("'{}' isn't a valid path.", directory.text()));
  }
  if (!read_only_) StagingArea::RemoveAbandoned(directory_);
}

// Nobody hears of a failure to finish tables here, so a caller that must know calls Sync first.
DirectoryDatabase::~DirectoryDatabase() {
  try {
    while (depth_ > 0) Rollback();
  } catch (const Error&) {
    return;  // the journal stays, and the next writer finishes the rollback
  }
  FinishIdleTables();
}

std::vector<std::string> DirectoryDatabase::TableNames() {
  const std::string pattern = fmt::format("*.{}", format_->extension());
  std::vector<std::string> names;
  for (const std::string& file : ListFiles(directory_)) {
    // The name check drops files that match the pattern but that ExistingFileOf would refuse, such
    // as one that starts with a dot.
    if (MatchesWildcard(file, pattern) && IsTableName(file)) names.push_back(TableNameOf(file));
  }
  return names;
}

std::optional<DateTime> DirectoryDatabase::LastUpdated(std::string_view table) {
  return ModifiedTime(ExistingFileOf(table));
}

std::unique_ptr<Table> DirectoryDatabase::OpenTable(std::string_view table) {
  return std::make_unique<StoreCursor>(*this, Open(table));
}

void DirectoryDatabase::ReplaceTable(const TableDef& def, const TableFiller& fill) {
  CheckWritable();
  CheckDefinition(def);
  if (!IsTableName(def.name)) {
    throw Error(kInvalidName, fmt::format("'{}' isn't a valid name.", def.name));
  }
  const std::string file = FileOf(def.name);
  StagingArea staging(file);
  format_->Create(staging.table_file(), def, file);
  {
    // A second database fills the new table in its staging directory, so a fill that throws leaves
    // the old table untouched. The block closes that database before the files move.
    DirectoryDatabase fresh(Path(staging.table_file()).Parent(), format_, false);
    fresh.Begin();
    if (fill) fill(*fresh.OpenTable(def.name));
    fresh.Commit();
    // Commit only records a failure to finish the table. Sync throws it while the old table is
    // still in place.
    fresh.Sync();
  }
  const File lock = LockUnlessWriting(file);
  // FilesOfTable lists the table file without testing for it, so a table that is new needs the
  // empty list.
  staging.MoveIntoPlace(IsFile(file) ? FilesOfTable(file) : std::vector<std::string>());
  Retire(file);
}

void DirectoryDatabase::DeleteTable(std::string_view table) {
  CheckWritable();
  const std::string file = ExistingFileOf(table);
  const File lock = LockUnlessWriting(file);
  // The table file is first in the list, so a removal cut short leaves stray companions and not a
  // table that lacks them.
  for (const std::string& name : FilesOfTable(file)) RemoveFile(name);
  Retire(file);
}

void DirectoryDatabase::EmptyTable(std::string_view table) {
  // The returned pointer is gone after this line and only stores_ keeps the store alive, so
  // FinishIdleTables must not run before Change is done.
  TableStore& store = *Open(table);
  Change(store, [&] { store.EraseAll(); });
  FinishIdleTables();
}

void DirectoryDatabase::Sync() {
  // Taking the kept failure out reports it once. It wins over a new one, but the tables are still
  // synced before it is thrown.
  std::exception_ptr failure = std::exchange(unreported_failure_, nullptr);
  try {
    ForAll(stores_, [](TableStore& store) {
      // A store inside a transaction can't be finished yet, so it is only synced.
      if (store.is_writing()) store.depth() > 0 ? store.Sync() : store.Finish();
    });
  } catch (const Error&) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> DirectoryDatabase::MovedFile() {
  for (const auto& [file, store] : stores_) {
    if (store->is_writing() && !store->IsAtItsPath()) return file;
  }
  return std::nullopt;
}

void DirectoryDatabase::SyncRecords() {
  ForAll(stores_, [](TableStore& store) {
    if (store.is_writing()) store.Sync();
  });
}

void DirectoryDatabase::Commit() {
  // What can fail for want of space is done for every table before any of them commits.
  for (auto& [file, store] : stores_) {
    // Only the outermost commit needs this. If it throws, depth_ is unchanged and the caller can
    // still roll back.
    if (depth_ == 1 && store->depth() == 1) store->Flush();
  }
  for (auto& [file, store] : stores_) {
    // A store that has not written at this level is passed over: with depth_ at 2, a store of
    // depth 1 waits for the outer commit.
    if (store->depth() == depth_) store->Commit();
  }
  --depth_;
  FinishIdleTables();
}

void DirectoryDatabase::Rollback() {
  // The level ends even if a store fails to roll back, so depth_ is lowered first and the stores
  // are compared with the old value.
  const int depth = depth_--;
  ForAll(stores_, [depth](TableStore& store) {
    if (store.depth() == depth) store.Rollback();
  });
  FinishIdleTables();
}

void DirectoryDatabase::CheckWritable() const {
  if (read_only_) throw ReadOnly(directory_);
}

std::string DirectoryDatabase::FileOf(std::string_view table) const {
  return Locate(Path(directory_) / fmt::format("{}.{}", table, format_->extension()));
}

std::string DirectoryDatabase::ExistingFileOf(std::string_view table) const {
  // The name is tested before a path is made from it, and a malformed name is reported as a
  // missing table.
  if (IsTableName(table) && IsFile(FileOf(table))) return FileOf(table);
  throw TableNotFound(table);
}

std::vector<std::string> DirectoryDatabase::FilesOfTable(const std::string& file) const {
  std::vector<std::string> files = {file};
  std::vector<std::string> others = format_->Companions(file);
  others.push_back(Journal::FileOf(file));
  for (const std::string& other : others) {
    for (const std::string& name : {other, SetAsideName(other)}) {
      // Files other than the table file are listed only if they exist, and once each even when two
      // sources name the same one.
      if (IsFile(name) && std::ranges::count(files, name) == 0) files.push_back(name);
    }
  }
  return files;
}

std::shared_ptr<TableStore> DirectoryDatabase::Open(std::string_view table) {
  // This drops idle stores first, so what is found below is still held by someone, inside a
  // transaction, or failed to finish.
  FinishIdleTables();
  const std::string file = ExistingFileOf(table);
  if (const auto open = stores_.find(file); open != stores_.end()) {
    if (!open->second->IsOutdated()) {
      open->second->RefreshIndexes();
      return open->second;
    }
    // Only the map lets go of the outdated store. Whoever still holds a pointer to it keeps the
    // old one, while this call opens the files anew.
    stores_.erase(open);
  }
  std::shared_ptr<TableStore> store = ReadingFile(file, [&] { return format_->Open(file); });
  // A read-only database never repairs a table; it uses the store as opened.
  if (!read_only_ && HasLeftovers(file)) store = PutInOrder(file, std::move(store));
  return stores_[file] = std::move(store);
}

// What a writer leaves until it has finished: its journal, the indexes that it set aside, and
// their drafts.
bool DirectoryDatabase::HasLeftovers(const std::string& file) const {
  if (IsFile(Journal::FileOf(file))) return true;
  return std::ranges::any_of(format_->Companions(file), [](const std::string& companion) {
    return IsFile(SetAsideName(companion)) || IsFile(companion + ".new");
  });
}

// The first to open the table after a writer that did not finish puts it right. Where that cannot
// be done now, the table is read as its last commit left it, and the next write says why.
std::shared_ptr<TableStore> DirectoryDatabase::PutInOrder(const std::string& file,
                                                          std::shared_ptr<TableStore> store) {
  try {
    store->PutInOrder();
    return store;
  } catch (const Error&) {
    store.reset();  // which lets go of the lock
    return ReadingFile(file, [&] { return format_->Open(file); });
  }
}

// Gives back an unopened File where no lock is taken: when a store of this database is already
// writing the table, or when there is no table file for LockTable to open.
File DirectoryDatabase::LockUnlessWriting(const std::string& file) {
  const auto open = stores_.find(file);
  const bool writing = open != stores_.end() && open->second->is_writing();
  return writing || !IsFile(file) ? File() : LockTable(file);
}

void DirectoryDatabase::Retire(const std::string& file) {
  // The store leaves the map before it is retired, so the next Open reads the files that are there
  // now.
  if (const auto open = stores_.extract(file)) open.mapped()->Retire();
}

void DirectoryDatabase::FinishIdleTables() noexcept {
  std::erase_if(stores_, [this](const auto& open) {
    TableStore& store = *open.second;
    // A count of 1 means that only stores_ holds the store. A cursor's pointer or an open
    // transaction keeps it.
    if (open.second.use_count() > 1 || store.depth() > 0) return false;
    try {
      if (store.is_writing()) store.Finish();
      return true;
    } catch (const Error&) {
      // It stays, so that Sync tries again, and Sync tells its caller of this failure even if
      // it then succeeds.
      if (!unreported_failure_) unreported_failure_ = std::current_exception();
      return false;
    }
  });
}

}  // namespace qv::db
