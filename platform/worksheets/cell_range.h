// Between the lettered notation of a worksheet and the numbers of its rows and columns.

#pragma once

#include <string>
#include <string_view>

namespace qv::wks {

// A block of cells, counted from 0, with both ends included.
struct CellRange {
  int first_row = 0;
  int first_column = 0;
  int last_row = 0;
  int last_column = 0;

  friend bool operator==(const CellRange&, const CellRange&) = default;
};

inline constexpr CellRange kWholeSheet = {0, 0, -1, -1};

// For a column counted from 1: "A", "Z", "AA", "IV".
std::string ColumnLetters(int column);

// Takes "B2:F40" apart, in either case. A row that is 0 or left out gives -1, and a reference that
// does not begin with a letter a negative column; the caller judges these and the block's shape.
// Throws kIllegalCall for a text without ":" or a reference that is too short, and kOverflow for a
// row that no worksheet has.
CellRange ParseCellRange(std::string_view text);

}  // namespace qv::wks
