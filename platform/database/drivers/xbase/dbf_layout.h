// What the header of a DBF file says: the fields, where the records lie, and what goes with them.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/directory/paged_file.h"
#include "platform/database/table_def.h"
#include "platform/system/encoding.h"

namespace qv::db::xbase {

enum class Dialect { kDbase3, kDbase4, kFoxPro };

// Each record begins with one of the first two, and the third follows the last record.
inline constexpr char kLive = ' ';
inline constexpr char kDeleted = '*';
inline constexpr char kEndOfFile = 0x1A;

inline constexpr int64_t kDateAt = 1;
inline constexpr int64_t kRecordCountAt = 4;

// A numeric field of this width has room for every digit of any double.
inline constexpr int kDoubleWidth = 24;

struct DbfField {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
  int offset = 0;               // within the record
  std::optional<int> null_bit;  // Visual FoxPro only, counted from the start of the record

  std::string_view In(std::string_view record) const { return record.substr(offset, width); }
  bool is_memo() const { return type == 'M' || type == 'G' || type == 'P'; }
  // Held as binary numbers, as Visual FoxPro has them, rather than as text.
  bool is_binary() const {
    return type == 'I' || type == 'B' || type == 'T' || type == 'Y' || (is_memo() && width == 4);
  }
  bool holds_any_double() const { return width >= kDoubleWidth && decimals > 0; }
  FieldDef def() const;
};

struct DbfLayout {
  Dialect dialect = Dialect::kDbase3;
  bool visual = false;  // Visual FoxPro, which is read only
  uint8_t language = 0;
  const CodePage* code_page = nullptr;
  int header_size = 0;
  int record_size = 1;
  std::vector<DbfField> fields;

  bool has_memos() const;
  const DbfField* Find(std::string_view name) const;
};

// Throws kUnexpectedFormat for what is no table that can be read, kInvalidFileFormat for damage.
DbfLayout ReadLayout(PagedFile& file);

// Throws kInvalidName, kRecordTooWide or kInvalidArgument for what the dialect cannot hold.
DbfLayout DesignLayout(const TableDef& def, Dialect dialect);
std::string EmptyDbf(const DbfLayout& layout, bool has_production_index);

// As headers hold it: the year since 1900, the month and the day.
std::string Today();

}  // namespace qv::db::xbase
