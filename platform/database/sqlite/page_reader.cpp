#include "platform/database/sqlite/page_reader.h"

#include <algorithm>
#include <tuple>

#include "platform/system/bytes.h"
#include "platform/system/error.h"

namespace qv::db {
namespace {

constexpr size_t kFileHeaderSize = 100;
constexpr size_t kSmallestPage = 512, kUsualPage = 4096, kLargestPage = 65536;
constexpr int64_t kBytesSampled = 1 << 20;
constexpr int kDeepestTree = 20;
constexpr uint8_t kTableLeaf = 13;
constexpr uint8_t kPageKinds[] = {2, 5, 10, kTableLeaf};

[[noreturn]] void ThrowGarbled() { throw Error(kInvalidFileFormat, "The record is garbled."); }

std::string_view Pop(std::string_view& bytes, size_t size) {
  const std::string_view front = Slice(bytes, 0, size);
  bytes.remove_prefix(size);
  return front;
}

uint64_t PopVarint(std::string_view& bytes) {
  uint64_t number = 0;
  for (int i = 0; i < 8; ++i) {
    const uint8_t byte = Pop(bytes, 1)[0];
    number = number << 7 | (byte & 0x7f);
    if (byte < 0x80) return number;
  }
  return number << 8 | static_cast<uint8_t>(Pop(bytes, 1)[0]);
}

Value PopValue(std::string_view& body, uint64_t serial_type) {
  if (serial_type >= 12) {
    const std::string_view bytes = Pop(body, (serial_type - 12) / 2);
    return serial_type % 2 != 0 ? Value(bytes) : Value::Binary(bytes);
  }
  if (serial_type == 0) return Value::Null();
  if (serial_type == 7) return LoadBe<double>(Pop(body, 8), 0);
  if (serial_type >= 10) ThrowGarbled();
  if (serial_type >= 8) return serial_type - 8;

  static constexpr size_t kIntegerSizes[] = {0, 1, 2, 3, 4, 6, 8};
  const std::string_view bytes = Pop(body, kIntegerSizes[serial_type]);
  uint64_t number = (bytes[0] & 0x80) != 0 ? ~uint64_t{0} : 0;
  for (const uint8_t byte : bytes) number = number << 8 | byte;
  return number;
}

std::vector<Value> ParseRecord(std::string_view payload) {
  std::string_view rest = payload;
  const uint64_t header_size = PopVarint(rest);
  std::string_view header = Pop(rest, header_size - (payload.size() - rest.size()));
  std::vector<Value> values;
  while (!header.empty()) values.push_back(PopValue(rest, PopVarint(header)));
  if (values.empty() || !rest.empty()) ThrowGarbled();
  return values;
}

}  // namespace

PageReader::PageReader(const std::string& file) : file_(file, File::Mode::kRead) {
  GuessPageSize();
  claimed_.resize(file_.Size() / page_size_ + 2);
  free_ = claimed_;

  const std::string header = Bytes(1);
  const bool is_sound = header.size() >= kFileHeaderSize && header.starts_with("SQLite format 3") &&
                        header.substr(21, 3) == "\x40\x20\x20";
  if (!is_sound) return;
  reserved_ = std::min<size_t>(LoadBe<uint8_t>(header, 20), page_size_ - 480);
  NoteFreePages(LoadBe<uint32_t>(header, 32));
}

bool PageReader::ReadTree(int64_t root, const RecordVisitor& visit, int depth) {
  const std::optional<Page> page = depth < kDeepestTree && Claim(root) ? Parse(root) : std::nullopt;
  if (!page) return false;
  bool whole = true;
  for (const size_t cell : page->cells) {
    if (page->is_leaf()) {
      whole &= VisitCell(*page, cell, visit);
    } else if (cell + 4 > page->bytes.size()) {
      whole = false;
    } else {
      whole &= ReadTree(LoadBe<uint32_t>(page->bytes, cell), visit, depth + 1);
      if (!page->has_rowids()) whole &= VisitCell(*page, cell + 4, visit);
    }
  }
  if (!page->is_leaf()) whole &= ReadTree(page->last_child, visit, depth + 1);
  return whole;
}

void PageReader::ReadStrayLeaves(const RecordVisitor& visit) {
  for (int64_t number = 1; number < std::ssize(claimed_); ++number) {
    const std::optional<Page> page =
        claimed_[number] || free_[number] ? std::nullopt : Parse(number);
    if (!page || page->kind != kTableLeaf) continue;
    for (const size_t cell : page->cells) VisitCell(*page, cell, visit);
  }
}

void PageReader::Carve(int64_t number, const RecordVisitor& visit) {
  const Page page{.bytes = Bytes(number), .kind = kTableLeaf};
  for (size_t offset = 0; offset < page.bytes.size(); ++offset) VisitCell(page, offset, visit);
}

// Less than a page where the file ends.
std::string PageReader::Bytes(int64_t number) const {
  std::string bytes(page_size_ - reserved_, '\0');
  bytes.resize(number < 1 ? 0
                          : file_.ReadAt((number - 1) * page_size_, bytes.data(), bytes.size()));
  return bytes;
}

std::optional<PageReader::Page> PageReader::Parse(int64_t number) const {
  Page page{.bytes = Bytes(number)};
  const size_t start = number == 1 ? kFileHeaderSize : 0;
  if (page.bytes.size() < start + 12) return std::nullopt;
  page.kind = page.bytes[start];
  const size_t pointers = start + (page.is_leaf() ? 8 : 12);
  const size_t end = pointers + 2 * LoadBe<uint16_t>(page.bytes, start + 3);
  if (std::ranges::count(kPageKinds, page.kind) == 0 || end > page.bytes.size())
    return std::nullopt;

  page.last_child = LoadBe<uint32_t>(page.bytes, start + 8);
  for (size_t at = pointers; at < end; at += 2)
    page.cells.push_back(LoadBe<uint16_t>(page.bytes, at));
  return page;
}

// The header's word for it may be damaged. A page is filled from its end, so with too small a size
// its cells lie outside it, and with too large a size fewer pages are met.
void PageReader::GuessPageSize() {
  size_t best_size = kUsualPage;
  int64_t best_count = 1;  // the first page alone fits every larger size as well
  for (page_size_ = kSmallestPage; page_size_ <= kLargestPage; page_size_ *= 2) {
    int64_t count = 0;
    for (int64_t number = 1; number <= kBytesSampled / static_cast<int64_t>(page_size_); ++number) {
      const std::optional<Page> page = Parse(number);
      count += page && !page->cells.empty() && std::ranges::max(page->cells) < page_size_;
    }
    if (count > best_count) std::tie(best_size, best_count) = std::tie(page_size_, count);
  }
  page_size_ = best_size;
}

// Free pages still hold the records that were deleted from them.
void PageReader::NoteFreePages(uint32_t first_trunk) {
  for (uint32_t trunk = first_trunk; trunk > 1 && trunk < free_.size() && !free_[trunk];) {
    const std::string bytes = Bytes(trunk);
    if (bytes.size() < 8) return;
    free_[trunk] = true;
    const size_t leaves = std::min<size_t>(LoadBe<uint32_t>(bytes, 4), bytes.size() / 4 - 2);
    for (size_t i = 0; i < leaves; ++i) {
      const uint32_t leaf = LoadBe<uint32_t>(bytes, 8 + 4 * i);
      if (leaf < free_.size()) free_[leaf] = true;
    }
    trunk = LoadBe<uint32_t>(bytes, 0);
  }
}

bool PageReader::Claim(int64_t number) {
  if (number < 1 || number >= std::ssize(claimed_) || claimed_[number]) return false;
  claimed_[number] = true;
  return true;
}

bool PageReader::VisitCell(const Page& page, size_t offset, const RecordVisitor& visit) const {
  RawRecord record;
  try {
    record = ReadCell(page, offset);
  } catch (const Error& error) {
    if (error.number() != kInvalidFileFormat) throw;
    return false;
  }
  visit(record);
  return true;
}

RawRecord PageReader::ReadCell(const Page& page, size_t offset) const {
  std::string_view cell = page.bytes;
  Pop(cell, offset);
  RawRecord record;
  const uint64_t size = PopVarint(cell);
  if (page.has_rowids()) record.rowid = static_cast<int64_t>(PopVarint(cell));
  record.values = ParseRecord(ReadPayload(cell, size, page.has_rowids()));
  return record;
}

// The split between the cell and its chain of overflow pages is that of SQLite's file format.
std::string PageReader::ReadPayload(std::string_view cell, uint64_t size, bool has_rowid) const {
  const size_t usable = page_size_ - reserved_;
  const size_t most = has_rowid ? usable - 35 : (usable - 12) * 64 / 255 - 23;
  if (size <= most) return std::string(Pop(cell, size));
  if (size > claimed_.size() * usable) ThrowGarbled();

  const size_t least = (usable - 12) * 32 / 255 - 23;
  const size_t fitting = least + (size - least) % (usable - 4);
  std::string payload(Pop(cell, fitting <= most ? fitting : least));
  for (uint32_t next = LoadBe<uint32_t>(cell, 0); payload.size() < size;) {
    const std::string overflow = Bytes(next);
    next = LoadBe<uint32_t>(overflow, 0);
    payload += Slice(overflow, 4, std::min(usable - 4, size - payload.size()));
  }
  return payload;
}

}  // namespace qv::db
