/*
 * Presents a range of a worksheet page as records of typed variables. The constructor does all the
 * analysis: it collects the rows, decides whether the first one holds names, and has FindVariables
 * survey each column for its type and width. Next then gathers the cells of one row in record_,
 * and Get converts one of them to suit its variable. Rows are found by binary search, so the
 * page's cells must be sorted by row.
 */
#include "platform/worksheets/block.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <set>

#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::wks {
namespace {

constexpr int kWidestVariable = 255;
constexpr int kDateWidth = 8;
// A column is named by the text of its names row, which may be a title of any length; no field's
// name may be longer than this.
constexpr size_t kLongestName = 64;

// The corners may come in either order: columns 5 to 2 become 2 to 5. Columns are clamped because
// they bound the index into the surveys; rows are only compared with those of cells.
CellRange Bounds(const CellRange& range) {
  if (range == kWholeSheet) return {0, 0, kMostRows - 1, kMostColumns - 1};
  const auto [top, bottom] = std::minmax(range.first_row, range.last_row);
  const auto [left, right] = std::minmax(range.first_column, range.last_column);
  return {top, std::max(left, 0), bottom, std::min(right, kMostColumns - 1)};
}

// The result is a lazy view into `cells`, which must outlive it; `bounds` is captured by value for
// the same reason.
auto CellsWithin(const std::deque<Cell>& cells, const CellRange& bounds) {
  const auto first = std::ranges::lower_bound(cells, bounds.first_row, {}, &Cell::row);
  const auto end = std::ranges::upper_bound(first, cells.end(), bounds.last_row, {}, &Cell::row);
  return std::ranges::subrange(first, end) | std::views::filter([bounds](const Cell& cell) {
           return cell.column >= bounds.first_column && cell.column <= bounds.last_column;
         });
}

// The cell as a column of texts shows it.
void AppendAsText(std::string& text, const Workbook& book, const Content& content) {
  if (const auto* label = std::get_if<Text>(&content)) {
    text += book.TextOf(*label);
  } else if (const auto* number = std::get_if<double>(&content)) {
    AppendNumber(text, *number);
  } else if (const auto* date = std::get_if<DateTime>(&content)) {
    text += DateText(*date);
  } else if (const auto* truth = std::get_if<bool>(&content)) {
    text += *truth ? "TRUE" : "FALSE";
  } else {
    text += book.TextOf(std::get<FailedFormula>(content).text);
  }
}

// The decimals of a number as a worksheet program shows it, to 15 significant digits. The digits
// beyond are the noise of binary fractions: 463.59999999999997 is shown, and meant, as 463.6.
int ShownDecimals(double number) {
  if (number == 0 || !std::isfinite(number)) return 0;
  // For 463.59999999999997 the exponent is 2, so 12 decimals give "463.600000000000". The last
  // digit other than 0 is at 4 and the point at 3, which makes one decimal.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(number))));
  const std::string text = fmt::format("{:.{}f}", number, std::max(14 - exponent, 0));
  const size_t point = text.find('.');
  if (point == std::string::npos) return 0;
  // For a whole number the search stops at the point itself, which gives 0.
  return static_cast<int>(text.find_last_not_of('0') - point);
}

// What the cells of one column have in common. Failed formulas and texts of blanks alone say
// nothing of its type.
class ColumnSurvey {
 public:
  void Add(const Workbook& book, const Cell& cell) {
    filled_ = true;
    if (const auto* label = std::get_if<Text>(&cell.content)) return AddText(book.TextOf(*label));
    std::string text;
    AppendAsText(text, book, cell.content);
    // Numbers and dates are measured as text as well, since a later text may still turn the column
    // into a text one.
    widest_ = std::max(widest_, static_cast<int>(std::ssize(text)));
    if (const auto* number = std::get_if<double>(&cell.content)) {
      AddNumber(text, *number, cell.format);
    }
    // Truth values count as numbers, and Get gives them as 1 or 0. A failed formula sets no flag
    // and only widens the column.
    numbers_ |= std::holds_alternative<bool>(cell.content);
    dates_ |= std::holds_alternative<DateTime>(cell.content);
  }

  void SetName(std::string_view name) {
    filled_ = true;
    name_ = Left(Trim(name), kLongestName);
  }

  bool filled() const { return filled_; }

  Variable AsVariable(int least_text_width) const {
    // The flags are equal when the column mixes numbers with dates, or has neither. Only text can
    // hold the first, and the second gives no hint of a type.
    if (texts_ || numbers_ == dates_) {
      return {name_, VarType::kText,
              std::min(std::max(widest_, least_text_width), kWidestVariable)};
    }
    if (dates_) return {name_, VarType::kDate, kDateWidth};
    const int decimals = std::min(decimals_, kMostDecimals);
    // With 3 whole digits and 1 decimal, as in 463.6, the width is 3 + 1 + 1 = 5, the point
    // included.
    const int width = whole_digits_ + (decimals > 0 ? 1 + decimals : 0);
    return {name_, VarType::kNumeric, std::min(width, kWidestVariable), decimals};
  }

 private:
  void AddText(std::string_view text) {
    texts_ = texts_ || !IsBlank(text);
    if (std::ssize(text) > widest_ && widest_ < kWidestVariable) {
      widest_ = std::max(widest_, static_cast<int>(Length(text)));
    }
  }

  // The decimals are those that are shown, or more where a number would otherwise be rounded.
  void AddNumber(std::string_view text, double number, NumberFormat format) {
    numbers_ = true;
    // Without a point, find gives npos and the whole text counts. A minus sign is counted too, so
    // it has its place in the width.
    const int whole = static_cast<int>(std::min(text.find('.'), text.size()));
    whole_digits_ = std::max(whole_digits_, whole);
    decimals_ = std::max<int>({decimals_, format.decimals, ShownDecimals(number)});
  }

  std::string name_;
  bool filled_ = false;
  bool texts_ = false;
  bool numbers_ = false;
  bool dates_ = false;
  int widest_ = 1;
  int whole_digits_ = 1;
  int decimals_ = 0;
};

// The columns' own names are served first, so that no made-up name takes one of them.
void MakeNamesDistinct(std::vector<Variable>& variables, const std::vector<int>& columns) {
  std::set<std::string> taken;
  std::vector<size_t> unnamed;
  for (size_t i = 0; i < variables.size(); ++i) {
    const std::string& name = variables[i].name;
    // Names that differ only in case clash. The first column keeps its name, and later ones wait
    // for the second pass.
    if (name.empty() || !taken.insert(Upper(name)).second) unnamed.push_back(i);
  }
  for (const size_t i : unnamed) {
    std::string& name = variables[i].name;
    const std::string stem = name.empty() ? ColumnLetters(columns[i] + 1) : name;
    name = stem;
    // "Price", "PRICE" and "price" become "Price", "PRICE_2" and "price_3". The stem is cut to
    // leave room for the suffix, so the result keeps to kLongestName.
    for (int n = 2; !taken.insert(Upper(name)).second; ++n) {
      const std::string suffix = fmt::format("_{}", n);
      name = fmt::format("{}{}", Left(stem, kLongestName - suffix.size()), suffix);
    }
  }
}

}  // namespace

std::string ShownNumber(double number) {
  constexpr int kShownDigits = 15;
  // A whole number has no noise: all of its digits are meant.
  if (!std::isfinite(number) || number == std::trunc(number)) return NumberText(number);
  return NumberText(ParseNumber(fmt::format("{:.{}g}", number, kShownDigits)).value_or(number));
}

Block::Block(const Workbook& book, const BlockChoice& choice)
    : book_(book), cells_(book.pages[choice.page].cells) {
  for (const Cell& cell : CellsWithin(cells_, Bounds(choice.range))) {
    // Cells come sorted by row, so a look at the last row is enough to list each one once.
    if (rows_.empty() || rows_.back() != cell.row) rows_.push_back(cell.row);
  }
  if (rows_.empty()) throw Error(kNoCellsFound, "No cells found");
  if (choice.blank_rows) {
    // Filled rows 2 and 5 become 2, 3, 4 and 5; blank rows outside them are not added.
    const auto all = std::views::iota(rows_.front(), rows_.back() + 1);
    rows_.assign(all.begin(), all.end());
  }

  const bool named = HasNamesRow(book, choice);
  FindVariables(choice, named ? std::optional(rows_.front()) : std::nullopt);
  // FindVariables needed this row as the front. If it was the only one, no records remain and Next
  // returns false at once.
  if (named && !choice.names_as_record) rows_.erase(rows_.begin());
}

bool Block::HasNamesRow(const Workbook& book, const BlockChoice& choice) {
  std::optional<int> first_row;
  for (const Cell& cell : CellsWithin(book.pages[choice.page].cells, Bounds(choice.range))) {
    // Only the first filled row counts. It holds names if every cell of it within the range is a
    // text.
    if (first_row.value_or(cell.row) != cell.row) break;
    if (!std::holds_alternative<Text>(cell.content)) return false;
    first_row = cell.row;
  }
  return first_row.has_value();
}

void Block::FindVariables(const BlockChoice& choice, std::optional<int> names_row) {
  const CellRange bounds = Bounds(choice.range);
  std::vector<ColumnSurvey> surveys(kMostColumns);
  int last_filled = 0;
  for (const Cell& cell : CellsWithin(cells_, bounds)) {
    ColumnSurvey& survey = surveys[cell.column];
    // The get cannot throw, as HasNamesRow has found nothing but texts in this row.
    if (cell.row == names_row) survey.SetName(book_.TextOf(std::get<Text>(cell.content)));
    if (cell.row != names_row || choice.names_as_record) survey.Add(book_, cell);
    last_filled = std::max<int>(last_filled, cell.column);
  }
  // Blank columns are kept, if chosen, only up to the last filled one; otherwise the whole sheet
  // would give kMostColumns variables. Entries of columns_ and variables_ at the same index belong
  // together.
  for (int column = bounds.first_column; column <= last_filled; ++column) {
    if (!surveys[column].filled() && !choice.blank_columns) continue;
    columns_.push_back(column);
    variables_.push_back(surveys[column].AsVariable(choice.least_text_width));
  }
  MakeNamesDistinct(variables_, columns_);
}

void Block::Rewind() {
  next_record_ = 0;
  record_.fill(nullptr);
}

bool Block::Next() {
  record_.fill(nullptr);
  if (next_record_ == rows_.size()) return false;
  // This takes in cells outside the chosen columns too, but Get looks only at those in columns_. A
  // blank row finds no cells, so all its values are empty.
  for (const Cell& cell : std::ranges::equal_range(cells_, rows_[next_record_++], {}, &Cell::row)) {
    record_[cell.column] = &cell;
  }
  return true;
}

void Block::Get(size_t variable, Value& value) const {
  const Cell* cell = record_[columns_[variable]];
  if (cell == nullptr) return value.SetEmpty();
  const Content& content = cell->content;
  // A failed formula is given as its text even where the variable is a number or a date.
  if (variables_[variable].type == VarType::kText ||
      std::holds_alternative<FailedFormula>(content)) {
    return AppendAsText(value.NewText(), book_, content);
  }
  if (const auto* number = std::get_if<double>(&content)) return value.SetReal(*number);
  if (const auto* date = std::get_if<DateTime>(&content)) return value.SetDate(*date);
  if (const auto* truth = std::get_if<bool>(&content)) return value.SetReal(*truth ? 1 : 0);
  // Only a text of blanks gets here, since any other would have made the variable a text.
  value.SetEmpty();
}

}  // namespace qv::wks
