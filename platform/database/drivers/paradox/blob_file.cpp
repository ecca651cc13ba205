/*
 * Stores the long values of a Paradox table in a file of blocks and finds them again from the
 * bytes in the record. Such a field has the first bytes of the content, then a pointer, the length
 * and a serial number. Content that fits the first part stays there; longer content goes into a
 * shared block, or into one of its own when it exceeds 2048 bytes. Blocks start at multiples of
 * 4096, which leaves the low byte of the pointer free for the slot.
 */
#include "platform/database/drivers/paradox/blob_file.h"

#include <algorithm>
#include <limits>

#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/paradox/table_header.h"
#include "platform/system/bytes.h"

namespace qv::db::paradox {
namespace {

// A block begins with its kind and its size in these units.
constexpr int64_t kUnit = 4096;
constexpr int64_t kUnitsAt = 1;
constexpr uint8_t kSingleKind = 2;
constexpr uint8_t kSharedKind = 3;

// The first block states the sizes below, and counts the values that were ever written.
constexpr std::string_view kFirstBlock(
    "\x00\x01\x00\x01\x00\x82\x73\x02\x00\x29\x00\x00\x10\x00\x10\x00\x10\x40\x00\x00\x08", 21);
constexpr int64_t kSerialAt = 3;
constexpr std::string_view kMemoFile = "the memo file";

constexpr int64_t kSingleLengthAt = 3;
constexpr int64_t kSingleSerialAt = 7;
// The length takes 4 bytes from 3 and the serial 2 bytes from 7, so the content starts at 9.
constexpr int64_t kSingleContentAt = 9;

// A slot has the value's place and its length in chunks, its serial, and how full its last chunk
// is.
constexpr int64_t kSlotsAt = 12;
constexpr int64_t kSlotSize = 5;
constexpr int kSlots = 64;
constexpr int64_t kChunk = 16;
// The 64 slots of 5 bytes from 12 on end at 332; 336 is the next multiple of a chunk.
constexpr int64_t kSharedContentAt = 0x150;
constexpr int64_t kLargestShared = 2048;

// The low byte of a field's pointer is the slot within the block, or this.
constexpr uint32_t kAlone = 0xFF;

// Rounds up: 4097 bytes need 2 units of 4096.
int64_t Units(int64_t bytes, int64_t unit) { return (bytes + unit - 1) / unit; }

}  // namespace

std::string BlobFile::Empty() {
  std::string block(kFirstBlock);
  block.resize(kUnit);
  return block;
}

std::string BlobFile::Read(std::string_view field) {
  const size_t leader = field.size() - kBlobPointerSize;
  const auto pointer = LoadLe<uint32_t>(field, leader);
  const auto length = LoadLe<uint32_t>(field, leader + 4);
  // Short content never left the record, so the file is not read.
  if (length <= leader) return std::string(field.substr(0, length));

  // A pointer of 0x203F means slot 63 of the block at 0x2000.
  const uint32_t slot = pointer & kAlone;
  const int64_t block = pointer - slot;
  const auto kind = file_.ReadLe<uint8_t>(block);
  if (slot == kAlone && kind == kSingleKind &&
      length <= file_.ReadLe<uint32_t>(block + kSingleLengthAt)) {
    return file_.Read(block + kSingleContentAt, length);
  }
  if (slot < kSlots && kind == kSharedKind) {
    const std::string entry = file_.Read(block + kSlotsAt + slot * kSlotSize, kSlotSize);
    const int64_t start = LoadLe<uint8_t>(entry, 0) * kChunk;
    // The chunks must agree with the length in the record: 100 bytes take 7 chunks of 16.
    if (start >= kSharedContentAt && Units(length, kChunk) == LoadLe<uint8_t>(entry, 1)) {
      return file_.Read(block + start, length);
    }
  }
  throw Damaged(file_.name(), "A memo is not in its place.");
}

std::string BlobFile::Write(std::string_view content, size_t field_size) {
  const size_t leader = field_size - kBlobPointerSize;
  // The record keeps the start of the content even when the whole of it goes to the file.
  std::string field(content.substr(0, leader));
  field.resize(field_size);
  StoreLe<uint32_t>(field, leader + 4, Fitting<uint32_t>(content.size(), kMemoFile));
  if (content.size() <= leader) return field;

  // The serial numbers go round, past 0, which no memo has.
  const auto last = file_.ReadLe<uint16_t>(kSerialAt);
  const uint16_t serial = last == std::numeric_limits<uint16_t>::max() ? 1 : last + 1;
  file_.WriteLe<uint16_t>(kSerialAt, serial);
  StoreLe<uint32_t>(field, leader,
                    std::ssize(content) > kLargestShared ? WriteAlone(content, serial)
                                                         : WriteShared(content, serial));
  StoreLe<uint16_t>(field, leader + 8, serial);
  return field;
}

void BlobFile::Clear() {
  // The block being filled is about to vanish with the rest of the file.
  Forget();
  file_.Resize(0);
  file_.Write(0, Empty());
}

int64_t BlobFile::AddBlock(uint8_t kind, int64_t bytes) {
  // A block at an odd offset would have its low bits mixed up with the slot.
  if (file_.size() % kUnit != 0) throw Damaged(file_.name(), "It ends too soon.");
  const int64_t offset = file_.size();
  const int64_t units = Units(bytes, kUnit);
  if (offset + bytes > std::numeric_limits<int32_t>::max() ||
      units > std::numeric_limits<uint16_t>::max()) {
    throw Full(file_.name());
  }
  file_.Resize(offset + units * kUnit);
  file_.WriteLe<uint8_t>(offset, kind);
  file_.WriteLe<uint16_t>(offset + kUnitsAt, Fitting<uint16_t>(units, kMemoFile));
  return offset;
}

uint32_t BlobFile::WriteAlone(std::string_view content, uint16_t serial) {
  // The header counts too: 5000 bytes of content make 5009, which take 2 units.
  const int64_t block = AddBlock(kSingleKind, kSingleContentAt + std::ssize(content));
  file_.WriteLe<uint32_t>(block + kSingleLengthAt, Fitting<uint32_t>(content.size(), kMemoFile));
  file_.WriteLe<uint16_t>(block + kSingleSerialAt, serial);
  file_.Write(block + kSingleContentAt, content);
  return block | kAlone;
}

uint32_t BlobFile::WriteShared(std::string_view content, uint16_t serial) {
  const int64_t chunks = Units(std::ssize(content), kChunk);
  // A new block is begun when the slots or the room run out. It has space for any shared value, as
  // 336 + 2048 is below 4096.
  if (!open_ || open_->next_slot < 0 || open_->used + chunks * kChunk > kUnit) {
    open_ = {AddBlock(kSharedKind, kUnit), kSlots - 1, kSharedContentAt};
  }
  const int slot = open_->next_slot--;
  std::string entry;
  AppendLe<uint8_t>(entry, Fitting<uint8_t>(open_->used / kChunk, kMemoFile));
  AppendLe<uint8_t>(entry, Fitting<uint8_t>(chunks, kMemoFile));
  AppendLe<uint16_t>(entry, serial);
  // For 100 bytes in 7 chunks this is 4, and for 16 bytes in one chunk it is 16.
  AppendLe<uint8_t>(entry, Fitting<uint8_t>(content.size() - (chunks - 1) * kChunk, kMemoFile));
  file_.Write(open_->offset + kSlotsAt + slot * kSlotSize, entry);
  file_.Write(open_->offset + open_->used, content);
  open_->used += chunks * kChunk;
  // The slot is below 64, so it cannot be taken for the mark of a block of its own.
  return open_->offset | slot;
}

}  // namespace qv::db::paradox
