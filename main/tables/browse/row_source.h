// A table as a grid sees it: columns, and rows of text that are read a page at a time.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "main/tables/table/table_description.h"
#include "platform/system/value.h"

namespace qv {

inline constexpr int kPageRows = 64;

using ShownRow = std::vector<std::string>;

// Short enough to be cached whatever the value holds: a long text is cut, and bytes are counted.
std::string ShownText(const Value& value);

// Rows and pages are counted from 0. Failures are thrown.
class RowSource {
 public:
  virtual ~RowSource() = default;
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;

  // A column's caption is its alias. These two are known once a page has been read.
  const FieldHeader& columns() const { return columns_; }
  // May be an estimate until the last page has been read.
  int64_t row_count() const { return row_count_; }

  // Opens the table when it is not open. The last page is short, and those behind it are empty.
  virtual std::vector<ShownRow> ReadPage(int64_t page) = 0;
  // Lets go of every file, cursor and connection. It may be called in the midst of a read.
  virtual void Close() = 0;

 protected:
  // Without columns it has all that the table has.
  explicit RowSource(FieldHeader columns);

  // For a table that has just been opened: where each column lies among its fields. The columns
  // take their types from these. Throws db::kNameNotFound.
  std::vector<int> MatchColumns(const FieldHeader& fields);

  int64_t row_count_ = 0;

 private:
  FieldHeader columns_;
};

}  // namespace qv
