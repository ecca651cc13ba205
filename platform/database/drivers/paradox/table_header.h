// The header of a Paradox table (DB). That of its primary index (PX) begins in the same way.

#pragma once

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/database/drivers/directory/paged_file.h"
#include "platform/database/errors.h"
#include "platform/database/table_def.h"
#include "platform/system/encoding.h"

namespace qv::db::paradox {

// As the header holds it. Those between 4 and 5 are all 4.x.
enum class Version : uint8_t { k30 = 3, k35 = 4, k4 = 9, k5 = 10, k7 = 12 };

enum class Type : uint8_t {
  kAlpha = 0x01,
  kDate = 0x02,
  kShort = 0x03,
  kLong = 0x04,
  kMoney = 0x05,
  kNumber = 0x06,
  kLogical = 0x09,
  kMemo = 0x0C,
  kBinary = 0x0D,
  kFormattedMemo = 0x0E,
  kOle = 0x0F,
  kGraphic = 0x10,
  kTime = 0x14,
  kTimestamp = 0x15,
  kCounter = 0x16,
  kDecimal = 0x17,
  kBytes = 0x18,
};

// A large field holds the start of its content, and ends with where the whole of it lies.
inline constexpr int kBlobPointerSize = 10;

struct Field {
  std::string name;
  Type type = Type::kAlpha;
  int size = 0;
  int offset = 0;  // within the record

  std::string_view In(std::string_view record) const { return record.substr(offset, size); }
  bool is_blob() const { return type >= Type::kMemo && type <= Type::kGraphic; }
  FieldDef def() const;
};

// What changes with the records. Blocks are numbered from 1, and 0 is none.
struct Counts {
  uint32_t records = 0;
  uint16_t used_blocks = 0;
  uint16_t file_blocks = 0;
  uint16_t first_block = 0;
  uint16_t last_block = 0;
  uint16_t first_free_block = 0;
};

// A table's files keep their sizes, counts and numbers in 8 or 16 bits. The table's design keeps
// them in range; one past it would be stored wrapped and describe another table, so it stops the
// write instead (kInvalidOperation).
template <class Number>
Number Fitting(std::integral auto size, std::string_view where = "the table's header") {
  if (!std::in_range<Number>(size)) {
    throw Error(kInvalidOperation, fmt::format("{} does not fit {}.", size, where));
  }
  return static_cast<Number>(size);
}

struct TableHeader {
  Version version = Version::k4;
  int header_size = 2048;
  int block_size = 4096;
  int record_size = 0;
  std::vector<Field> fields;
  int key_fields = 0;  // the primary key is the leading fields
  const CodePage* code_page = &CodePage::Windows1252();
  uint8_t sort_order = 0;  // 0 orders texts by their bytes
  uint8_t change_count = 1;
  bool write_protected = false;

  int key_size() const;
  bool has_blobs() const;
};

// A block begins with the numbers of the next and of the one before, and the place of its last
// record.
inline constexpr int kNextBlockAt = 0;
inline constexpr int kPreviousBlockAt = 2;
inline constexpr int kLastRecordAt = 4;
inline constexpr int kBlockHeaderSize = 6;

// Throws kUnexpectedFormat for what is no table that can be read, kInvalidFileFormat for damage.
TableHeader ReadHeader(PagedFile& file);
Counts ReadCounts(PagedFile& file);
void WriteCounts(PagedFile& file, const Counts& counts);

std::string EmptyTableFile(const TableHeader& header, std::string_view file_name);

struct IndexShape {
  int block_size = 0;
  int entry_size = 0;
  Counts counts;
  uint16_t root = 0;
  uint8_t levels = 0;
};
inline constexpr int kIndexHeaderSize = 2048;
std::string IndexHeader(const TableHeader& table, const IndexShape& shape,
                        std::string_view file_name);

}  // namespace qv::db::paradox
