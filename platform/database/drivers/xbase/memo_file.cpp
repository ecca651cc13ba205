/*
 * Stores the memos of a table in numbered blocks, in the layout of the table's dialect. The
 * header, which takes up the first 512 bytes, names the next free block and, except in dBASE III,
 * the block size. Write puts a memo back into its old blocks if it fits and otherwise appends it,
 * after which the header and the file's length are brought up to date together.
 */
#include "platform/database/drivers/xbase/memo_file.h"

#include <algorithm>

#include "platform/database/drivers/directory/failures.h"
#include "platform/system/bytes.h"

namespace qv::db::xbase {
namespace {

constexpr int64_t kHeaderSize = 512;
constexpr size_t kFoxBlockSizeAt = 6;
constexpr size_t kDbase3VersionAt = 16;
constexpr size_t kDbase4BlockSizeAt = 20;
constexpr uint16_t kFoxBlockSize = 64;

// dBASE III ends a memo with a mark. The others begin it with its kind and its length.
constexpr size_t kFrameSize = 8;
constexpr uint32_t kDbase4Kind = 0x0008FFFF;
constexpr char kDbase4Filler = 0x1F;
constexpr uint32_t kFoxTextKind = 1;
constexpr uint32_t kFoxObjectKind = 2;

int64_t BlockSize(PagedFile& file, Dialect dialect) {
  if (dialect == Dialect::kDbase3) return kHeaderSize;
  // FoxPro keeps its numbers with the high byte first, dBASE with the low byte first.
  const uint16_t size = dialect == Dialect::kFoxPro
                            ? SwapBytes(file.ReadLe<uint16_t>(kFoxBlockSizeAt))
                            : file.ReadLe<uint16_t>(kDbase4BlockSizeAt);
  if (size == 0) throw Damaged(file.name(), "Its blocks have no size.");
  return size;
}

}  // namespace

std::string_view MemoFile::Extension(Dialect dialect) {
  return dialect == Dialect::kFoxPro ? "FPT" : "DBT";
}

std::string MemoFile::Empty(Dialect dialect) {
  std::string header(kHeaderSize, '\0');
  if (dialect == Dialect::kFoxPro) {
    // The first free block follows the header: 512 / 64 = 8 here, and 1 for dBASE, whose blocks
    // are as large as the header.
    StoreBe<uint32_t>(header, 0, kHeaderSize / kFoxBlockSize);
    StoreBe<uint16_t>(header, kFoxBlockSizeAt, kFoxBlockSize);
    return header;
  }
  StoreLe<uint32_t>(header, 0, 1);
  if (dialect == Dialect::kDbase3) header[kDbase3VersionAt] = 3;
  if (dialect == Dialect::kDbase4) StoreLe<uint16_t>(header, kDbase4BlockSizeAt, kHeaderSize);
  return header;
}

MemoFile::MemoFile(PagedFile& file, Dialect dialect)
    : file_(file), dialect_(dialect), block_size_(BlockSize(file, dialect)) {}

std::string MemoFile::Read(uint32_t block) {
  const int64_t offset = block * block_size_;
  if (dialect_ == Dialect::kDbase3) return ReadUpToEndMark(offset);

  const std::string frame = file_.Read(offset, kFrameSize);
  const bool fox = dialect_ == Dialect::kFoxPro;
  const bool framed = fox ? LoadBe<uint32_t>(frame, 0) <= kFoxObjectKind
                          : LoadLe<uint32_t>(frame, 0) == kDbase4Kind;
  // An offset within the header is never a memo, so block 0 is refused too.
  if (!framed || offset < kHeaderSize) throw Damaged(file_.name(), "A memo is not in its place.");
  // The length in dBASE IV includes the 8 bytes of the frame, that in FoxPro does not.
  return file_.Read(offset + kFrameSize,
                    fox ? LoadBe<uint32_t>(frame, 4) : LoadLe<uint32_t>(frame, 4) - kFrameSize);
}

std::string MemoFile::ReadUpToEndMark(int64_t offset) {
  std::string memo;
  for (;;) {
    const int64_t at = offset + std::ssize(memo);
    const std::string block =
        file_.Read(at, std::clamp<int64_t>(file_.size() - at, 1, block_size_));
    const size_t end = block.find(kEndOfFile);
    memo.append(block, 0, end);
    if (end != block.npos) return memo;
  }
}

// Five bytes of text take 7 bytes in dBASE III, 13 in FoxPro with a stored length of 5, and 14 in
// dBASE IV with a stored length of 13.
std::string MemoFile::Framed(std::string_view bytes, bool binary) const {
  if (dialect_ == Dialect::kDbase3) return std::string(bytes) + kEndOfFile + kEndOfFile;
  std::string frame(kFrameSize, '\0');
  if (dialect_ == Dialect::kFoxPro) {
    StoreBe<uint32_t>(frame, 0, binary ? kFoxObjectKind : kFoxTextKind);
    StoreBe<uint32_t>(frame, 4, bytes.size());
    return frame.append(bytes);
  }
  StoreLe<uint32_t>(frame, 0, kDbase4Kind);
  StoreLe<uint32_t>(frame, 4, bytes.size() + kFrameSize);
  return frame.append(bytes) + kDbase4Filler;
}

uint32_t MemoFile::Write(std::string_view bytes, bool binary, uint32_t replaced) {
  const std::string framed = Framed(bytes, binary);
  const int64_t blocks = BlocksFor(std::ssize(framed));
  if (replaced != 0) {
    const std::string old = Read(replaced);
    if (old == bytes) return replaced;
    // The old memo's room is counted from the least it must have taken, so that the new one cannot
    // run into its neighbour. In dBASE III, 600 old bytes count as 601 and fill 2 blocks, which
    // 1000 new bytes with their two marks also fit.
    const int64_t least_frame = dialect_ == Dialect::kDbase3 ? 1 : kFrameSize;
    if (blocks <= BlocksFor(std::ssize(old) + least_frame)) {
      file_.Write(replaced * block_size_, framed);
      return replaced;
    }
  }
  // The old blocks of a memo that has outgrown them are left as they are.
  const int64_t block = NextFreeBlock();
  file_.Write(block * block_size_, framed);
  SetNextFreeBlock(block + blocks);
  return static_cast<uint32_t>(block);
}

// The file is cut back to the blocks of its header, which drops every memo.
void MemoFile::Clear() { SetNextFreeBlock(BlocksFor(kHeaderSize)); }

// The header of dBASE IV may name a freed block within the file, so new memos go to its end.
int64_t MemoFile::NextFreeBlock() {
  const auto stored = file_.ReadLe<uint32_t>(0);
  const int64_t claimed = dialect_ == Dialect::kFoxPro ? SwapBytes(stored) : stored;
  const int64_t held = BlocksFor(std::max(file_.size(), kHeaderSize));
  // With blocks of 512 bytes, a file of 1300 bytes holds 3, so a claim of 4 is still accepted and
  // one of 5 is not.
  if (claimed > held + 1) throw Damaged(file_.name(), "It ends too soon.");
  return std::max(claimed, held);
}

void MemoFile::SetNextFreeBlock(int64_t block) {
  const auto number = static_cast<uint32_t>(block);
  file_.WriteLe<uint32_t>(0, dialect_ == Dialect::kFoxPro ? SwapBytes(number) : number);
  // Pads the last memo to a whole block, so that the file ends where the next one starts.
  file_.Resize(block * block_size_);
}

}  // namespace qv::db::xbase
