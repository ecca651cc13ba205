// A block of a page seen as a table: its names row, its records, and a type for each column.

#pragma once

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "platform/system/value.h"
#include "platform/worksheets/cell_range.h"
#include "platform/worksheets/conversion.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {

struct BlockChoice {
  int page = 0;
  CellRange range = kWholeSheet;
  bool blank_columns = false;
  bool blank_rows = false;
  bool names_as_record = false;
  int least_text_width = 0;
};

// The workbook must outlive it.
class Block {
 public:
  // Throws kNoCellsFound.
  Block(const Workbook& book, const BlockChoice& choice);

  static bool HasNamesRow(const Workbook& book, const BlockChoice& choice);

  const std::vector<Variable>& variables() const { return variables_; }
  int64_t record_count() const { return std::ssize(rows_); }

  void Rewind();
  bool Next();
  void Get(size_t variable, Value& value) const;

 private:
  void FindVariables(const BlockChoice& choice, std::optional<int> names_row);

  const Workbook& book_;
  const std::deque<Cell>& cells_;
  std::vector<int> rows_;     // of the records
  std::vector<int> columns_;  // of the variables
  std::vector<Variable> variables_;

  size_t next_record_ = 0;
  std::array<const Cell*, kMostColumns> record_ = {};  // by column
};

}  // namespace qv::wks
