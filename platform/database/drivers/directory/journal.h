// Transactions over the files of one table. Before a page of them is overwritten, its old content
// goes to a journal file beside the table; emptying that file is the commit. So a commit costs only
// what was written, and a process that is killed leaves what is needed to undo the rest.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/database/drivers/directory/paged_file.h"
#include "platform/system/file.h"

namespace qv::db {

class Journal {
 public:
  static std::string FileOf(const std::string& table_file) { return table_file + ".journal"; }

  explicit Journal(const std::string& table_file);

  // Opens the next of the table's files, the table file itself first. It reads as of the last
  // commit, also where a killed writer left more, and stays unchanged on disk.
  PagedFile& Attach(const Path& path);

  // Whether another writer has been at the table since it was attached.
  bool IsOutdated() const { return !is_locked() && Stamp() != stamp_; }

  // Becomes the table's one writer, or throws kLockedByOther or kDataChanged, and undoes on disk
  // what a killed writer left.
  void Lock();
  bool is_locked() const { return lock_.is_open(); }
  // Whether each of the table's files is still the one at its path.
  bool IsAtItsPath() const;
  // Outside a transaction only.
  void Unlock();

  // Transactions nest.
  int depth() const { return static_cast<int>(marks_.size()); }
  void Begin();
  void Commit();
  void Rollback();

  // Writes the changed pages back, still to be undone. Spill does so when they take much memory.
  // Each time, the owner's last writes come first.
  void BeforeFlush(std::function<void()> last_writes) { last_writes_ = std::move(last_writes); }
  void Flush();
  void Spill();
  void Sync();

 private:
  struct Member {
    std::unique_ptr<PagedFile> file;
    // Since the last Mark: the size it had then, and the pages that need not be saved again.
    int64_t marked_size = 0;
    std::unordered_set<int64_t> saved;
  };

  std::string Stamp() const;
  void CheckUnchangedSince(const File& journal) const;
  void Mark();
  void Save(size_t member);
  // Lists the pages that the write back will put in the file, so that what a kill leaves can be
  // told from what another program wrote since.
  void ListWrites(size_t member);
  void Restore(const File& journal, int64_t back_to, size_t member);
  void Undo(int64_t back_to);

  std::string table_file_;
  std::function<void()> last_writes_ = [] {};
  std::string stamp_;
  std::vector<Member> members_;
  File lock_;
  File journal_;
  int64_t length_ = 0;
  std::vector<int64_t> marks_;  // the journal's length when each open transaction began
};

// Holds the table's write lock until it is closed; throws kLockedByOther.
File LockTable(const std::string& table_file);

}  // namespace qv::db
