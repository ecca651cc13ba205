/*
 * Reads the tables of an Access file through libmdb and hands them over as definitions and
 * records. AccessFile forwards to Library, which owns the open file and looks a table up afresh
 * for each Describe or CopyRecords. Records are decoded from the raw bytes of the library's page
 * buffer, so a row's values must be taken before the next row is fetched. Checks on counts, sizes
 * and page numbers go through Require, which reports the file as corrupted.
 */
#include "platform/database/drivers/access/access_file.h"

// mdbtools.h would include glib.h within extern "C", so that comes first.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "platform/database/errors.h"
#include "platform/system/bytes.h"
#include "platform/system/date_time.h"
#include "platform/system/file.h"
#include "platform/system/number.h"

namespace qv::db {
namespace {

// Keeps the low 13 bits of a row's start, the offset within its page; the bits above are flags.
constexpr int kRowOffsetMask = 0x1fff;
constexpr int kPrimaryIndex = 1, kForeignKey = 2;
// A double carries any 15 decimal digits exactly, and a 64-bit integer any 18.
constexpr int kExactDoubleDigits = 15, kWideLongDigits = 18;
// 32 hexadecimal digits, 4 hyphens and 2 braces.
constexpr int kGuidCharacters = 38;

// The header of a memo or an OLE object: its size with these flags, and where it lies.
constexpr uint32_t kInRecord = 0x80000000, kInOneRow = 0x40000000;

using TableHandle = std::unique_ptr<MdbTableDef, decltype(&mdb_free_tabledef)>;

// The library's arrays hold untyped pointers, so the caller must name the right item type. The
// span is a view and lasts no longer than the array.
template <class Item>
std::span<Item*> ItemsOf(GPtrArray* array) {
  if (!array) return {};
  return {reinterpret_cast<Item**>(array->pdata), array->len};
}

// Takes ownership of a text that the library allocated with glib. The owner is set up before the
// copy, so the text is freed even if copying throws. Null gives an empty string.
std::string Taken(char* text) {
  const std::unique_ptr<char, decltype(&g_free)> owner(text, g_free);
  return text ? text : "";
}

Value DateOf(double days) {
  const std::optional<DateTime> date = DateTime::FromDaysAndTime(days);
  if (!date) throw Error(kInvalidFileFormat, "A date lies beyond the year 9999.");
  return *date;
}

// A decimal with more digits than a number of ours holds is kept whole as text.
FieldDef DecimalField(const MdbColumn& column) {
  // Versions of the library differ in which of the two is which.
  const auto [decimals, digits] = std::minmax(column.col_prec, column.col_scale);
  // The scale cannot exceed the precision, so the larger number is the count of digits. Precision
  // 10 with scale 2 becomes a double, 18 with 0 a wide long, and 28 with 4 a text of 31
  // characters.
  if (digits <= kExactDoubleDigits) return {column.name, FieldType::kDouble};
  if (digits <= kWideLongDigits && decimals == 0) {
    return {column.name, FieldType::kLong, kWideLongSize};
  }
  return {column.name, FieldType::kText, digits + 3};
}

FieldDef FieldOf(const MdbColumn& column, int bytes_per_character) {
  switch (column.col_type) {
    case MDB_LONGINT:
      return {column.name, FieldType::kLong, 4, column.is_long_auto ? kAutoIncrement : 0};
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_MEMO:
      return {column.name, static_cast<FieldType>(column.col_type)};  // the numbers are the same
    case MDB_TEXT:
      // The column's size is in bytes: 100 bytes are 50 characters at two bytes each, and 100 in a
      // Jet 3 file.
      return {column.name, FieldType::kText, column.col_size / bytes_per_character};
    case MDB_REPID:
      return {column.name, FieldType::kText, kGuidCharacters};
    case MDB_NUMERIC:
      return DecimalField(column);
    default:
      // ValueOf hands over the raw bytes of a type that it does not know, which fits this field
      // type.
      return {column.name, FieldType::kLongBinary};
  }
}

}  // namespace

class AccessFile::Library {
 public:
  // libmdb reads zeros beyond the end of a file, so a truncated one must be noticed here.
  explicit Library(const std::string& file)
      : file_(file), size_(FileSize(file)), mdb_(mdb_open(file.c_str(), MDB_NOFLAGS), mdb_close) {
    // The handle is tested first because the page size is read through it. A sound file is a whole
    // number of pages: with pages of 4096 bytes, 10,000 bytes cannot be one.
    Require(mdb_ && size_ % mdb_->fmt->pg_size == 0 && mdb_read_catalog(mdb_.get(), MDB_ANY));
    const TableHandle objects = Open("MSysObjects");
    // A catalog with fewer entries than MSysObjects counts rows means that part of it was not
    // read.
    Require(mdb_->num_catalog >= objects->num_rows);
  }

  std::vector<std::string> TableNames() const {
    std::vector<std::string> names;
    for (MdbCatalogEntry* entry : ItemsOf<MdbCatalogEntry>(mdb_->catalog)) {
      if (mdb_is_user_table(entry)) names.emplace_back(entry->object_name);
    }
    return names;
  }

  TableDef Describe(const std::string& name) const {
    const TableHandle table = Open(name);
    TableDef def{.name = name};
    for (const MdbColumn* column : ItemsOf<MdbColumn>(table->columns)) {
      def.fields.push_back(FieldOf(*column, IS_JET3(mdb_) ? 1 : 2));
    }
    // The list of indexes is filled by this call, so it must come before the loop.
    mdb_read_indices(table.get());
    for (const MdbIndex* index : ItemsOf<MdbIndex>(table->indices)) {
      if (index->index_type == kForeignKey || index->num_keys == 0) continue;
      IndexDef& added = def.indexes.emplace_back(IndexDef{.name = index->name});
      added.primary = index->index_type == kPrimaryIndex;
      // A primary index counts as unique even where its flag does not say so.
      added.unique = added.primary || (index->flags & MDB_IDX_UNIQUE) != 0;
      for (unsigned i = 0; i < index->num_keys; ++i) {
        // Key columns are numbered from 1, so column 3 is fields[2]. For a number beyond the
        // columns, at() throws instead of reading past the end.
        added.fields.push_back(
            {def.fields.at(index->key_col_num[i] - 1).name, index->key_col_order[i] == MDB_DESC});
      }
    }
    return def;
  }

  void CopyRecords(const std::string& name, Table& copy) const {
    const TableHandle table = Open(name);
    const std::span columns = ItemsOf<MdbColumn>(table->columns);
    std::vector<MdbField> fields(columns.size());
    int64_t copied = 0;
    for (mdb_rewind_table(table.get()); mdb_fetch_row(table.get()); ++copied) {
      // The library's own values are texts that lose digits, and do not tell null from empty.
      int start = 0;
      size_t size = 0;
      // A record takes at least one byte, so a count that reaches the file's size means that the
      // pages run in a circle. The fetch has already moved cur_row on, hence the - 1 to find the
      // row just read.
      Require(copied < size_ && mdb_find_row(mdb_.get(), table->cur_row - 1, &start, &size) == 0 &&
              mdb_crack_row(table.get(), start & kRowOffsetMask, size, fields.data()) >= 0);
      copy.AddNew();
      // One index serves the column, the cracked field and the field of `copy`, because Describe
      // lists the fields in the order of the columns.
      for (int i = 0; i < std::ssize(columns); ++i) copy.Set(i, ValueOf(*columns[i], fields[i]));
      copy.Update();
    }
    // Fewer records than the table's own count means that some were lost.
    Require(copied >= table->num_rows);
  }

 private:
  void Require(bool holds) const {
    if (!holds) throw Corrupted(file_);
  }

  TableHandle Open(const std::string& name) const {
    const std::span entries = ItemsOf<MdbCatalogEntry>(mdb_->catalog);
    // Other kinds of object share the catalog, so the type is compared as well as the name.
    const auto entry = std::ranges::find_if(entries, [&](const MdbCatalogEntry* each) {
      return each->object_type == MDB_TABLE && each->object_name == name;
    });
    Require(entry != entries.end());
    TableHandle table(mdb_read_table(*entry), mdb_free_tabledef);
    // The handle already owns the table here, so a failed check still frees it.
    Require(table && mdb_read_columns(table.get()));
    return table;
  }

  Value ValueOf(const MdbColumn& column, const MdbField& field) const {
    if (column.col_type == MDB_BOOL) return field.is_null == 0;  // its one bit is the null flag
    if (field.is_null) return Value::Null();
    const std::string_view bytes = Slice(PageBytes(mdb_->pg_buf), field.start, field.siz);
    switch (column.col_type) {
      case MDB_BYTE:
        return LoadLe<uint8_t>(bytes, 0);
      case MDB_INT:
        return LoadLe<int16_t>(bytes, 0);
      case MDB_LONGINT:
        return LoadLe<int32_t>(bytes, 0);
      case MDB_MONEY:
        // Money is an integer count of ten-thousandths: 125000 is 12.5.
        return static_cast<double>(LoadLe<int64_t>(bytes, 0)) / 1e4;
      case MDB_FLOAT:
        return Widen(LoadLe<float>(bytes, 0));
      case MDB_DOUBLE:
        return LoadLe<double>(bytes, 0);
      case MDB_DATETIME:
        return DateOf(LoadLe<double>(bytes, 0));
      case MDB_TEXT:
        return Decoded(bytes);
      case MDB_MEMO:
        return Decoded(LongValue(bytes));
      case MDB_OLE:
        return Value::Binary(LongValue(bytes));
      case MDB_REPID:
        return Taken(mdb_uuid_to_string(mdb_->pg_buf, field.start));
      case MDB_NUMERIC:
        return Taken(
            mdb_numeric_to_string(mdb_.get(), field.start, column.col_scale, column.col_prec));
      default:
        return Value::Binary(bytes);
    }
  }

  std::string_view PageBytes(const void* page) const {
    return {static_cast<const char*>(page), static_cast<size_t>(mdb_->fmt->pg_size)};
  }

  std::string Decoded(std::string_view bytes) const {
    // Leaves three bytes for each one read, and two more, then shrinks to the length that the
    // library reports: 10 bytes get room for 32.
    std::string text(bytes.size() * 3 + 2, '\0');
    text.resize(
        mdb_unicode2ascii(mdb_.get(), bytes.data(), bytes.size(), text.data(), text.size()));
    return text;
  }

  // The library would cut it to the size of a buffer. In a chain each row names the next.
  std::string LongValue(std::string_view header) const {
    if (header.empty()) return "";
    const auto flagged_size = LoadLe<uint32_t>(header, 0);
    // A header that starts with 0x40000064 means 100 bytes in one row. With neither flag set, the
    // value is a chain of rows.
    const size_t size = flagged_size & ~(kInRecord | kInOneRow);
    if (flagged_size & kInRecord) return std::string(Slice(header, MDB_MEMO_OVERHEAD, size));
    if (flagged_size & kInOneRow)
      return std::string(Slice(Row(LoadLe<int32_t>(header, 4)), 0, size));

    // No value can be as large as the file that holds it, which bounds the loop and the memory it
    // takes.
    Require(std::cmp_less(size, size_));
    std::string value;
    for (int32_t next = LoadLe<int32_t>(header, 4); value.size() < size;) {
      const std::string_view row = Row(next);
      // The first 4 bytes name the next row. Requiring at least one byte of data makes `value`
      // grow on each turn, so even a circular chain comes to an end.
      Require(row.size() > 4);
      next = LoadLe<int32_t>(row, 0);
      // The bytes are copied before Row is called again, and the last row is cut to what is still
      // wanted.
      value += row.substr(4, size - value.size());
    }
    return value;
  }

  std::string_view Row(int32_t page_and_row) const {
    void* page = nullptr;
    int start = 0;
    size_t size = 0;
    // The low byte is the row and the rest the page: 0x502 is row 2 of page 5. The page must lie
    // within the file, since the library would read zeros beyond its end.
    Require(page_and_row > 0 && (page_and_row >> 8) < size_ / mdb_->fmt->pg_size &&
            mdb_find_pg_row(mdb_.get(), page_and_row, &page, &start, &size) == 0);
    return Slice(PageBytes(page), start & kRowOffsetMask, size);
  }

  std::string file_;
  int64_t size_;
  std::unique_ptr<MdbHandle, decltype(&mdb_close)> mdb_;
};

AccessFile::AccessFile(const std::string& file) : library_(std::make_unique<Library>(file)) {}
// Defined here because destroying the unique_ptr needs the complete Library, which the header just
// declares.
AccessFile::~AccessFile() = default;

std::vector<std::string> AccessFile::TableNames() const { return library_->TableNames(); }

TableDef AccessFile::Describe(const std::string& table) const { return library_->Describe(table); }

void AccessFile::CopyRecords(const std::string& table, Table& copy) const {
  library_->CopyRecords(table, copy);
}

}  // namespace qv::db
