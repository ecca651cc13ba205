// What every reader makes of a file and every writer makes a file of: pages of cells, and names.

#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/system/date_time.h"
#include "platform/worksheets/cell_range.h"

namespace qv::wks {

inline constexpr int kMostRows = 65536;
inline constexpr int kMostColumns = 256;
inline constexpr int kMostDecimals = 15;

// A piece of the workbook's store of texts. Cells may share one.
struct Text {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// What a sheet shows in place of a value that could not be worked out, such as "#DIV/0!".
struct FailedFormula {
  Text text;
};

using Content = std::variant<double, DateTime, bool, Text, FailedFormula>;

// How a number is shown, which is all that makes it a date.
struct NumberFormat {
  enum class Kind : uint8_t { kGeneral, kFixed, kDate, kTime };

  Kind kind = Kind::kGeneral;
  uint8_t decimals = 0;
};

struct Cell {
  uint16_t row = 0;
  uint8_t column = 0;
  NumberFormat format;
  Content content;
};

struct Page {
  int LastRow() const { return cells.empty() ? 0 : cells.back().row; }

  std::string name;
  std::deque<Cell> cells;   // row by row, and none is blank, once the workbook is settled
  std::vector<int> widths;  // of the columns, in characters; only writers use them
};

struct NamedRange {
  std::string name;
  int page = 0;
  CellRange range;
};

enum class DateSystem { k1900, k1904 };

class Workbook {
 public:
  Text AddText(std::string_view text);
  std::string_view TextOf(Text text) const {
    return std::string_view(texts_).substr(text.offset, text.size);
  }

  // For formats whose pages are lettered and exist as soon as they are referred to.
  Page& PageAt(uint8_t number);

  // Finishes what a reader has gathered. The cells are put in order, the last for each place
  // wins, and numbers shown as dates become dates. Names that lead nowhere go, and one that
  // repeats an earlier one gets its page in front.
  void Settle(DateSystem dates);

  std::vector<Page> pages;
  std::vector<NamedRange> names;

 private:
  void SettleCells(std::deque<Cell>& cells, DateSystem dates);
  void SettleNames();

  std::string texts_;
};

// Throws for a place that no sheet has.
Cell MakeCell(int row, int column, Content content, NumberFormat format = {});

// The number that stands for the date in the 1900 system; none for a date before that year.
std::optional<double> SerialOf(DateTime date);
// What a file stores for a cell that holds a number, or a date that has a serial number.
double NumberOf(const Cell& cell);

[[noreturn]] void ThrowDamaged();
[[noreturn]] void ThrowEncrypted();
[[noreturn]] void ThrowForeign();

}  // namespace qv::wks
