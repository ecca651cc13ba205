#include "platform/database/drivers/directory/paged_file.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/failures.h"

namespace qv::db {
namespace {

constexpr int kMostRunPages = 64;

}  // namespace

void PagedFile::Read(int64_t offset, size_t count, std::string& bytes) {
  if (offset < 0 || offset > size_ || count > static_cast<size_t>(size_ - offset)) {
    throw Damaged(name(), "It ends too soon.");
  }
  bytes.clear();
  while (bytes.size() < count) {
    const int64_t at = offset + std::ssize(bytes);
    bytes.append(Fetch(at / kPageSize).bytes, at % kPageSize, count - bytes.size());
  }
}

std::string PagedFile::Read(int64_t offset, size_t count) {
  std::string bytes;
  Read(offset, count, bytes);
  return bytes;
}

void PagedFile::Write(int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const int64_t within = offset % kPageSize;
    Page& page = Fetch(offset / kPageSize);
    if (!page.dirty) dirty_.push_back(offset / kPageSize);
    page.dirty = true;
    const size_t count = bytes.copy(page.bytes.data() + within, kPageSize - within);
    bytes.remove_prefix(count);
    offset += static_cast<int64_t>(count);
    size_ = std::max(size_, offset);
  }
}

void PagedFile::Resize(int64_t size) {
  if (size < size_) {
    const auto is_cut = [size](int64_t number) { return number * kPageSize >= size; };
    std::erase_if(dirty_, is_cut);
    std::erase_if(pages_, [&](const auto& page) { return is_cut(page.first); });
    if (const auto last = pages_.find(size / kPageSize); last != pages_.end()) {
      std::string& bytes = last->second.bytes;
      std::fill(bytes.begin() + size % kPageSize, bytes.end(), '\0');
    }
    kept_ = std::min(kept_, size);
  }
  size_ = size;
}

std::vector<int64_t> PagedFile::PagesAtRisk() const {
  std::vector<int64_t> numbers = dirty_;
  if (kept_ < stored_) {
    for (int64_t n = kept_ / kPageSize; n * kPageSize < stored_; ++n) numbers.push_back(n);
  }
  return numbers;
}

void PagedFile::WriteBack() {
  // The header never tells another program of records that are not there: it goes last where the
  // file grows, and where it is cut also before the cut.
  if (kept_ < stored_) {
    if (const auto header = pages_.find(0); header != pages_.end() && header->second.dirty) {
      file_.WriteAt(0,
                    std::string_view(header->second.bytes).substr(0, std::min(size_, kPageSize)));
    }
    file_.Truncate(kept_);
  }
  stored_ = kept_;
  std::ranges::sort(dirty_, std::less{}, [](int64_t n) { return static_cast<uint64_t>(n - 1); });
  // Neighbouring pages go in one write, which costs the system far less than one write each.
  std::vector<std::string_view> run;
  int64_t run_offset = 0;
  int64_t run_end = 0;
  const auto write_run = [&] {
    if (run.empty()) return;
    file_.WriteAt(run_offset, run);
    kept_ = stored_ = std::max(stored_, run_end);
    run.clear();
  };
  for (const int64_t number : dirty_) {
    const int64_t offset = number * kPageSize;
    if (offset != run_end || std::ssize(run) >= kMostRunPages) {
      write_run();
      run_offset = offset;
    }
    run.push_back(std::string_view(pages_.at(number).bytes).substr(0, size_ - offset));
    run_end = offset + std::ssize(run.back());
  }
  write_run();
  if (stored_ != size_) file_.Truncate(size_);
  kept_ = stored_ = size_;
  for (const int64_t number : dirty_) pages_.at(number).dirty = false;
  dirty_.clear();
  // The disk starts on what is written while the run goes on, so that the sync at its end has
  // little left to wait for. It is no promise: a failure here shows at that sync.
  file_.StartWriteBack(0, 0);
}

void PagedFile::Discard() {
  pages_.clear();
  dirty_.clear();
  size_ = kept_ = stored_ = file_.Size();
}

PagedFile::Page& PagedFile::Fetch(int64_t number) {
  if (const auto cached = pages_.find(number); cached != pages_.end()) return cached->second;
  if (pages_.size() - dirty_.size() >= kMostPages) {
    std::erase_if(pages_, [](const auto& page) { return !page.second.dirty; });
  }
  Page page{.bytes = std::string(kPageSize, '\0')};
  const size_t count = std::clamp<int64_t>(kept_ - number * kPageSize, 0, kPageSize);
  if (count > 0 && file_.ReadAt(number * kPageSize, page.bytes.data(), count) < count) {
    throw Damaged(name(), "It was cut short while it was open.");
  }
  return pages_[number] = std::move(page);
}

}  // namespace qv::db
