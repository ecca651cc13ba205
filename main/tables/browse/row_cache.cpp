/*
 * Keeps pages of rows from a RowSource in pages_, keyed by page number. Fetch does the reading,
 * while Find and Holds only look at what is there. Once stale_ is set, Holds answers false
 * although Find still returns the old rows, until Fetch clears them.
 */
#include "main/tables/browse/row_cache.h"

#include <utility>

#include "platform/system/guards.h"

namespace qv {
namespace {

constexpr int kPagesKeptOnEachSide = 3;

}  // namespace

RowCache::RowCache(std::unique_ptr<RowSource> source) : source_(std::move(source)) { Fetch(0, 0); }

const ShownRow* RowCache::Find(int64_t row) const {
  const auto page = pages_.find(row / kPageRows);
  const auto place = static_cast<size_t>(row % kPageRows);
  return page != pages_.end() && place < page->second.size() ? &page->second[place] : nullptr;
}

bool RowCache::Holds(int64_t first_row, int64_t last_row) const {
  for (int64_t page = first_row / kPageRows; page <= last_row / kPageRows; ++page) {
    if (!pages_.contains(page)) return false;
  }
  return !stale_;
}

void RowCache::Fetch(int64_t first_row, int64_t last_row) {
  const int64_t first = first_row / kPageRows;
  const int64_t last = last_row / kPageRows;
  if (std::exchange(stale_, false)) pages_.clear();
  // Rows 640 to 700 lie on page 10, so pages 7 to 13 stay and the others go.
  pages_.erase(pages_.begin(), pages_.lower_bound(first - kPagesKeptOnEachSide));
  pages_.erase(pages_.upper_bound(last + kPagesKeptOnEachSide), pages_.end());

  // Runs also when ReadPage throws; try_emplace adds empty pages and leaves those already read
  // alone.
  const ScopeExit leave_the_rest_blank([&] {
    for (int64_t page = first; page <= last; ++page) pages_.try_emplace(page);
  });
  for (int64_t page = first; page <= last; ++page) {
    if (!pages_.contains(page)) pages_[page] = source_->ReadPage(page);
  }
}

void RowCache::Release() {
  source_->Close();
  MarkStale();
}

}  // namespace qv
