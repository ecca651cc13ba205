#include "platform/database/drivers/directory/journal.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/errors.h"
#include "platform/system/bytes.h"
#include "platform/system/guards.h"

namespace qv::db {
namespace {

constexpr int64_t kPageSize = PagedFile::kPageSize;

// An entry is four numbers of eight bytes and then a page.
constexpr size_t kChecksumAt = 0;
constexpr size_t kMemberAt = 8;
constexpr size_t kFileSizeAt = 16;
constexpr size_t kPageNumberAt = 24;
constexpr size_t kPageAt = 32;
constexpr int64_t kEntrySize = kPageAt + kPageSize;

// An entry under this page number saves no page: it lists the pages that a write back is about to
// put in a file, each by its number and the sum of its new content, after a count.
constexpr int64_t kWrittenPages = -1;
constexpr size_t kPairSize = 16;
constexpr size_t kMostPairs = (kPageSize - 8) / kPairSize;

// Over whole words only. Each commit sums every page that it writes, so the loop reads the words
// straight, without the bounds check of each that LoadLe makes.
uint64_t Sum(std::string_view bytes) {
  uint64_t sum = 1;
  const char* const end = bytes.data() + bytes.size() / sizeof sum * sizeof sum;
  for (const char* at = bytes.data(); at != end; at += sizeof sum) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    sum = std::rotl((sum ^ word) * 0x9E3779B97F4A7C15, 29);
  }
  return sum;
}

uint64_t Checksum(std::string_view entry) { return Sum(entry.substr(kMemberAt)); }

// A page as the file holds it, with zeros past its end.
std::string PageOf(const File& file, int64_t number) {
  std::string page(kPageSize, '\0');
  file.ReadAt(number * kPageSize, page.data(), page.size());
  return page;
}

// An entry that was cut short does not count: the page it was to save is still untouched.
int64_t WholeEntries(const File& journal) { return journal.Size() / kEntrySize * kEntrySize; }

}  // namespace

File LockTable(const std::string& table_file) {
  File lock(table_file, File::Mode::kRead);
  if (!lock.TryLock()) {
    throw Error(kLockedByOther, fmt::format("'{}' is being written by another user.", table_file));
  }
  return lock;
}

Journal::Journal(const std::string& table_file) : table_file_(table_file), stamp_(Stamp()) {}

PagedFile& Journal::Attach(const Path& path) {
  members_.push_back({.file = std::make_unique<PagedFile>(path)});
  if (IsFile(FileOf(table_file_))) {
    Restore(File(FileOf(table_file_), File::Mode::kRead), 0, members_.size() - 1);
  }
  return *members_.back().file;
}

// The clock of a file system is coarse, so the counters in the table's header take part.
std::string Journal::Stamp() const {
  if (!IsFile(table_file_)) return {};
  const File table(table_file_, File::Mode::kRead);
  struct stat status {};
  fstat(table.descriptor(), &status);
  std::string header(128, '\0');
  table.ReadAt(0, header.data(), header.size());
  const std::string journal = FileOf(table_file_);
  return fmt::format("{} {} {}.{} {} {}", status.st_ino, status.st_size, status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec, IsFile(journal) ? FileSize(journal) : 0, header);
}

void Journal::Lock() {
  File lock = LockTable(table_file_);
  if (IsOutdated()) throw ChangedByOther(table_file_);
  const std::string name = FileOf(table_file_);
  if (IsFile(name)) CheckUnchangedSince(File(name, File::Mode::kRead));
  for (Member& member : members_) {
    member.file->file_ = File(member.file->name(), File::Mode::kUpdate);
  }
  journal_ = File(name, IsFile(name) ? File::Mode::kUpdate : File::Mode::kCreate);
  lock_ = std::move(lock);
  Undo(0);
}

bool Journal::IsAtItsPath() const {
  return std::ranges::all_of(members_,
                             [](const Member& member) { return member.file->IsAtItsPath(); });
}

// What a writer that was killed left is undone only where its files hold what it left in them:
// each page that it saved or wrote holds the one or the other. Otherwise another program has
// written since, and undoing would destroy that. A journal that lists no writes says nothing of
// what was written, and is trusted.
void Journal::CheckUnchangedSince(const File& journal) const {
  std::vector<std::unordered_map<int64_t, std::unordered_set<uint64_t>>> left(members_.size());
  bool lists_writes = false;
  std::string entry(kEntrySize, '\0');
  for (int64_t at = 0; at < WholeEntries(journal); at += kEntrySize) {
    journal.ReadAt(at, entry.data(), entry.size());
    if (LoadLe<uint64_t>(entry, kChecksumAt) != Checksum(entry)) continue;  // Undo refuses it
    const uint64_t member = LoadLe<uint64_t>(entry, kMemberAt);
    if (member >= members_.size()) continue;
    const int64_t number = LoadLe<int64_t>(entry, kPageNumberAt);
    if (number != kWrittenPages) {
      left[member][number].insert(Sum(Slice(entry, kPageAt, kPageSize)));
      continue;
    }
    lists_writes = true;
    const uint64_t count = std::min<uint64_t>(LoadLe<uint64_t>(entry, kPageAt), kMostPairs);
    for (uint64_t pair = 0; pair < count; ++pair) {
      const size_t pair_at = kPageAt + 8 + pair * kPairSize;
      left[member][LoadLe<int64_t>(entry, pair_at)].insert(LoadLe<uint64_t>(entry, pair_at + 8));
    }
  }
  if (!lists_writes) return;
  for (size_t member = 0; member < members_.size(); ++member) {
    const File& file = members_[member].file->file_;
    const int64_t size = file.Size();
    for (const auto& [number, sums] : left[member]) {
      if (number * kPageSize < size && !sums.contains(Sum(PageOf(file, number)))) {
        throw Error(kDataChanged,
                    fmt::format("'{}' was changed by another program after a write to it was cut "
                                "short, so that write was not undone. Check the table, then "
                                "delete '{}' to write to it again.",
                                table_file_, journal.name()));
      }
    }
  }
}

void Journal::Unlock() {
  journal_.Close();
  RemoveFile(FileOf(table_file_));
  stamp_ = Stamp();
  lock_.Close();
}

void Journal::Begin() {
  Flush();
  Mark();
  marks_.push_back(length_);
}

void Journal::Commit() {
  if (depth() == 1) {
    Flush();
    if (length_ > 0) journal_.Truncate(0);
    length_ = 0;
  }
  marks_.pop_back();
}

void Journal::Rollback() {
  const int64_t mark = marks_.back();
  marks_.pop_back();
  Undo(mark);
}

void Journal::Flush() {
  last_writes_();
  // The memos reach the disk before the records that point to them.
  for (size_t member = members_.size(); member-- > 0;) {
    if (!members_[member].file->IsChanged()) continue;
    Save(member);
    ListWrites(member);
    members_[member].file->WriteBack();
  }
}

void Journal::Spill() {
  if (std::ranges::any_of(members_, [](const Member& m) { return m.file->IsFull(); })) Flush();
}

void Journal::Sync() {
  for (Member& member : members_) member.file->file_.Sync();
  journal_.Sync();
}

void Journal::Mark() {
  for (Member& member : members_) {
    member.marked_size = member.file->size();
    member.saved.clear();
  }
}

void Journal::Save(size_t member) {
  auto& [file, marked_size, saved] = members_[member];
  std::vector<int64_t> numbers = file->PagesAtRisk();
  numbers.push_back(0);  // a file that only grows needs an entry too, for its size
  std::string entry;
  for (const int64_t number : numbers) {
    if ((number > 0 && number * kPageSize >= marked_size) || saved.contains(number)) continue;
    entry.assign(kEntrySize, '\0');
    StoreLe<uint64_t>(entry, kMemberAt, member);
    StoreLe<int64_t>(entry, kFileSizeAt, marked_size);
    StoreLe<int64_t>(entry, kPageNumberAt, number);
    file->file_.ReadAt(number * kPageSize, entry.data() + kPageAt, kPageSize);
    StoreLe<uint64_t>(entry, kChecksumAt, Checksum(entry));
    journal_.WriteAt(length_, entry);
    length_ += kEntrySize;
    saved.insert(number);
  }
}

void Journal::ListWrites(size_t member) {
  const PagedFile& file = *members_[member].file;
  std::string entry;
  uint64_t count = 0;
  const auto write_entry = [&] {
    StoreLe<uint64_t>(entry, kPageAt, count);
    StoreLe<uint64_t>(entry, kChecksumAt, Checksum(entry));
    journal_.WriteAt(length_, entry);
    length_ += kEntrySize;
    count = 0;
  };
  for (const int64_t number : file.PagesAtRisk()) {
    if (number * kPageSize >= file.size()) continue;  // cut off
    if (count == 0) {
      entry.assign(kEntrySize, '\0');
      StoreLe<uint64_t>(entry, kMemberAt, member);
      StoreLe<int64_t>(entry, kFileSizeAt, file.size());
      StoreLe<int64_t>(entry, kPageNumberAt, kWrittenPages);
    }
    // As the file will hold it: cut at its end, with zeros after.
    const auto cached = file.pages_.find(number);
    std::string page =
        cached != file.pages_.end() ? cached->second.bytes : PageOf(file.file_, number);
    const int64_t end = file.size() - number * kPageSize;
    if (end < kPageSize) std::fill(page.begin() + std::max<int64_t>(end, 0), page.end(), '\0');
    const size_t pair_at = kPageAt + 8 + count * kPairSize;
    StoreLe<int64_t>(entry, pair_at, number);
    StoreLe<uint64_t>(entry, pair_at + 8, Sum(page));
    if (++count == kMostPairs) write_entry();
  }
  if (count > 0) write_entry();
}

void Journal::Restore(const File& journal, int64_t back_to, size_t member) {
  PagedFile& file = *members_[member].file;
  std::string entry(kEntrySize, '\0');
  for (int64_t at = WholeEntries(journal) - kEntrySize; at >= back_to; at -= kEntrySize) {
    // A reader may meet a living writer, whose commit takes the entries away.
    if (journal.ReadAt(at, entry.data(), entry.size()) < entry.size()) return file.Discard();
    if (LoadLe<uint64_t>(entry, kChecksumAt) != Checksum(entry)) {
      throw Damaged(journal.name(), "An unfinished write to its table cannot be undone.");
    }
    if (LoadLe<uint64_t>(entry, kMemberAt) != member) continue;
    if (LoadLe<int64_t>(entry, kPageNumberAt) == kWrittenPages) continue;
    file.Write(LoadLe<int64_t>(entry, kPageNumberAt) * kPageSize, Slice(entry, kPageAt, kPageSize));
    file.Resize(LoadLe<int64_t>(entry, kFileSizeAt));
    if (is_locked() && file.IsFull()) file.WriteBack();
  }
}

void Journal::Undo(int64_t back_to) {
  // If this fails, the table is left as a kill would leave it, for the next writer to put right.
  ScopeExit give_up([this] {
    marks_.clear();
    stamp_ = "outdated";
    lock_ = File();
  });
  for (Member& member : members_) member.file->Discard();
  for (size_t member = 0; member < members_.size(); ++member) {
    Restore(journal_, back_to, member);
    members_[member].file->WriteBack();
  }
  journal_.Truncate(back_to);
  length_ = back_to;
  Mark();
  give_up.Dismiss();
}

}  // namespace qv::db
