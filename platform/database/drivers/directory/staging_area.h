// Where a table is built before it takes the place of another: a hidden folder beside it.

#pragma once

#include <string>
#include <vector>

namespace qv::db {

// The folder goes with the object, and with whatever is still in it.
class StagingArea {
 public:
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
};

}  // namespace qv::db
