// Where a table is built before it takes the place of another: a hidden folder beside it.

#pragma once

#include <string>
#include <vector>

namespace qv::db {

// The folder goes with the object, and with whatever is still in it. While the object lives it
// holds a lock on the folder, by which another process tells a folder in use from one that a
// killed writer left.
class StagingArea {
 public:
  // Removes such folders that killed writers left in the directory, unless one holds the old files
  // of a table, which may be all that is left of it.
  static void RemoveAbandoned(const std::string& directory) noexcept;

  explicit StagingArea(const std::string& destination);
  ~StagingArea();
  StagingArea(const StagingArea&) = delete;
  StagingArea& operator=(const StagingArea&) = delete;

  const std::string& table_file() const { return table_file_; }

  // Exchanges the old table's files, its own first, for those built here. A failure puts them back.
  void MoveIntoPlace(const std::vector<std::string>& old_files);

 private:
  std::string destination_;
  std::string folder_;
  std::string table_file_;
  bool holds_old_files_ = false;
  int lock_ = -1;  // a descriptor of the folder
};

}  // namespace qv::db
