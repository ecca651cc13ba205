/*
 * Finishes what a reader has gathered and converts between dates and the serial numbers that files
 * store. Texts of cells sit in one shared string and cells hold offsets into it, so a cell means
 * little without its workbook. Settle first orders and thins the cells, then turns numbers into
 * dates, and last settles the names, which need the pages to exist. DateOf and SerialOf undo each
 * other for the 1900 system.
 */
#include "platform/worksheets/workbook.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::wks {
namespace {

// The 1900 system counts a 29 February 1900 that never was, so it agrees with our count of days
// only from the day after it.
constexpr double kFalseLeapDay = 60;
constexpr double kFirstDayOf1900 = 2;
constexpr double kFirstDayOf1904 = 1462;

// Serial 1 of the 1900 system becomes day 2 of our count, and 61 stays 61. A 1904 serial below 1
// is a time alone if shown as a time, but otherwise a moment on the first day of 1904.
std::optional<DateTime> DateOf(double serial, NumberFormat::Kind kind, DateSystem dates) {
  if (serial < 0) return std::nullopt;
  const bool time_alone =
      serial < 1 && (kind == NumberFormat::Kind::kTime || dates == DateSystem::k1900);
  if (time_alone) return DateTime::FromSerial(serial);
  if (dates == DateSystem::k1904) return DateTime::FromSerial(serial + kFirstDayOf1904);
  // The whole day goes, 60.75 as well as 60, and its cell stays a number.
  if (std::floor(serial) == kFalseLeapDay) return std::nullopt;
  return DateTime::FromSerial(serial < kFalseLeapDay ? serial + 1 : serial);
}

bool ShowsDate(NumberFormat format) {
  return format.kind == NumberFormat::Kind::kDate || format.kind == NumberFormat::Kind::kTime;
}

int PlaceOf(const Cell& cell) { return cell.row * kMostColumns + cell.column; }

bool IsEmptyText(const Cell& cell) {
  const Text* text = std::get_if<Text>(&cell.content);
  return text != nullptr && text->size == 0;
}

}  // namespace

Text Workbook::AddText(std::string_view text) {
  // Subtracting from the limit cannot overflow, as adding the sizes could, and keeps offset plus
  // size within 32 bits.
  if (text.size() > std::numeric_limits<uint32_t>::max() - texts_.size()) {
    throw Error(kOutOfMemory, "The worksheet holds too much text.");
  }
  const Text added = {static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  texts_ += text;
  return added;
}

// Makes the pages before the one asked for too: PageAt(2) on an empty workbook makes three. A
// later call that adds a page may invalidate the reference.
Page& Workbook::PageAt(uint8_t number) {
  while (pages.size() <= number) {
    pages.push_back({.name = ColumnLetters(static_cast<int>(pages.size()) + 1)});
  }
  return pages[number];
}

void Workbook::Settle(DateSystem dates) {
  if (pages.empty()) PageAt(0);
  for (Page& page : pages) SettleCells(page.cells, dates);
  SettleNames();
}

void Workbook::SettleCells(std::deque<Cell>& cells, DateSystem dates) {
  // The sort must be stable, as the next step takes the last cell of a place in the order of
  // reading.
  if (!std::ranges::is_sorted(cells, {}, PlaceOf)) std::ranges::stable_sort(cells, {}, PlaceOf);
  const auto same_place = [](const Cell& a, const Cell& b) { return PlaceOf(a) == PlaceOf(b); };
  // Going backwards, unique keeps the last cell of each place and gathers the kept ones at the
  // end, where base() finds their start.
  cells.erase(cells.begin(), std::unique(cells.rbegin(), cells.rend(), same_place).base());
  // This must follow the removal of duplicates: an empty text read last then blanks its place,
  // where an earlier value would otherwise come back.
  std::erase_if(cells, IsEmptyText);

  for (Cell& cell : cells) {
    const double* number = std::get_if<double>(&cell.content);
    if (number == nullptr) continue;
    if (!std::isfinite(*number)) {
      // Lotus and Quattro Pro store NA as minus infinity and ERR as infinity.
      cell.content = FailedFormula{AddText(*number < 0 ? "NA" : "ERR")};
    } else if (ShowsDate(cell.format)) {
      if (const auto date = DateOf(*number, cell.format.kind, dates)) cell.content = *date;
    }
  }
}

// Stray names go first, so that the page of a repeated name can be looked up. Names are compared
// without case: "TOTAL" after "Total" becomes "B!TOTAL" if it leads to page B.
void Workbook::SettleNames() {
  std::erase_if(names, [&](const NamedRange& named) {
    return named.name.empty() || named.page < 0 || named.page >= std::ssize(pages) ||
           named.range.first_column >= kMostColumns || named.range.last_column >= kMostColumns;
  });
  std::set<std::string> taken;
  for (NamedRange& named : names) {
    if (!taken.insert(Upper(named.name)).second) named.name.insert(0, pages[named.page].name + "!");
  }
}

Cell MakeCell(int row, int column, Content content, NumberFormat format) {
  // The check comes before the casts, which would turn row 65536 into row 0.
  if (row >= kMostRows || column >= kMostColumns) ThrowDamaged();
  return {static_cast<uint16_t>(row), static_cast<uint8_t>(column), format, content};
}

// Day 60 of our count, 28 February 1900, gives 59, and day 61 gives 61, so 60 is never given for a
// whole day. A time alone keeps its fraction.
std::optional<double> SerialOf(DateTime date) {
  if (date.DatePart() == DateTime()) return date.Serial();
  if (date < DateTime() || date.Serial() < kFirstDayOf1900) return std::nullopt;
  return date.Serial() < kFalseLeapDay + 1 ? date.Serial() - 1 : date.Serial();
}

// Content that is neither a date nor a number makes std::get throw.
double NumberOf(const Cell& cell) {
  const DateTime* date = std::get_if<DateTime>(&cell.content);
  if (date == nullptr) return std::get<double>(cell.content);
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): a cell holds only a date that has one
  return *SerialOf(*date);
}

void ThrowDamaged() { throw Error(kInvalidFileFormat, "The worksheet is damaged or incomplete."); }

void ThrowEncrypted() {
  throw Error(kInvalidFileFormat, "The worksheet is protected by a password.");
}

void ThrowForeign() {
  throw Error(kInvalidFileFormat, "The file is not a worksheet of a known format.");
}

}  // namespace qv::wks
