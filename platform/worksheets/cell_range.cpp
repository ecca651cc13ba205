/*
 * Turns a column number into its letters, and a text such as "B2:F40" into numbers counted from 0.
 * ParseCellRange splits at the first colon, raises both halves to capitals and gives each to
 * ParseReference, whose letter test relies on them.
 */
#include "platform/worksheets/cell_range.h"

#include <cmath>

#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {
namespace {

constexpr int kAlphabet = 26;
constexpr size_t kMostLetters = 3;

struct Reference {
  int row;
  int column;
};

[[noreturn]] void ThrowInvalidArgument() { throw Error(kIllegalCall, "Illegal function call"); }

// The first character counts as a letter unseen, and at most three do. "AB12" gives column 1 * 26
// + 2 - 1 = 27 and row 11.
Reference ParseReference(std::string_view text) {
  size_t letters = 1;
  for (; letters < kMostLetters; ++letters) {
    if (letters >= text.size()) ThrowInvalidArgument();
    if (text[letters] < 'A') break;
  }
  int column = 0;
  for (const char letter : text.substr(0, letters)) column = column * kAlphabet + letter - 'A' + 1;

  const double row = Val(ReplaceAll(text.substr(letters), " ", ""));
  if (std::abs(row) > kMostRows) throw Error(kOverflow, "Overflow");
  return {.row = static_cast<int>(row) - 1, .column = column - 1};
}

}  // namespace

std::string ColumnLetters(int column) {
  std::string letters;
  // There is no zero digit, hence the - 1: 28 gives "B", then 1 gives "A", so "AB".
  for (; column > 0; column = (column - 1) / kAlphabet) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % kAlphabet));
  }
  return letters;
}

CellRange ParseCellRange(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) ThrowInvalidArgument();
  const Reference first = ParseReference(Upper(text.substr(0, colon)));
  const Reference last = ParseReference(Upper(text.substr(colon + 1)));
  return {first.row, first.column, last.row, last.column};
}

}  // namespace qv::wks
