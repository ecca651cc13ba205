// The rows that a grid has in view and a few pages around them, however long the table is.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "main/tables/browse/row_source.h"

namespace qv {

class RowCache {
 public:
  // Reads the first page, and throws what that does.
  explicit RowCache(std::unique_ptr<RowSource> source);

  RowSource& source() const { return *source_; }

  // Null for a row that is not held. It reads nothing, so it can be asked while painting.
  const ShownRow* Find(int64_t row) const;
  bool Holds(int64_t first_row, int64_t last_row) const;
  // Reads these rows, and gives up those that are far away. After a failure they count as held and
  // blank, so that the user is told once.
  void Fetch(int64_t first_row, int64_t last_row);

  // The rows can still be found, but the next Fetch reads them again.
  void MarkStale() { stale_ = true; }
  // The same, and the table is closed until then.
  void Release();

 private:
  std::unique_ptr<RowSource> source_;
  std::map<int64_t, std::vector<ShownRow>> pages_;
  bool stale_ = false;
};

}  // namespace qv
