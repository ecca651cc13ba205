/*
 * Checks both directions between cell addresses and numbers: ColumnLetters counts columns from 1,
 * while ParseCellRange gives corners that count from 0.
 */
#include "platform/worksheets/cell_range.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/errors.h"

namespace qv::wks {
namespace {

TEST(CellRange, ColumnLetters) {
  // There is no digit for zero, so Z (26) is followed by AA (27) and ZZ (702) by AAA (703).
  const std::pair<int, const char*> kCases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                                                {53, "BA"}, {256, "IV"}, {702, "ZZ"}, {703, "AAA"}};
  for (const auto& [column, letters] : kCases) EXPECT_EQ(ColumnLetters(column), letters);
}

TEST(CellRange, Parses) {
  // The order is first row, first column, last row, last column: f40 becomes row 39, column 5.
  const std::pair<const char*, CellRange> kCases[] = {
      {"b2:f40", {1, 1, 39, 5}},          {"A1:IV8192", {0, 0, 8191, 255}},
      {"AAA1:AAB100", {0, 702, 99, 703}}, {"A1 0:AB65536x", {9, 0, 65535, 27}},
      {"A0:ABC", {-1, 0, -1, 730}},       {"@1:B2", {0, -1, 1, 1}},
  };
  for (const auto& [text, range] : kCases) EXPECT_EQ(ParseCellRange(text), range) << text;
}

TEST(CellRange, RefusesWhatCannotBeTakenApart) {
  for (const char* text : {"A1", ":B2", "A:B2", "A1:AB", "A1:"}) {
    EXPECT_ERROR(ParseCellRange(text), kIllegalCall) << text;
  }
  EXPECT_ERROR(ParseCellRange("A1:B65537"), kOverflow);
}

}  // namespace
}  // namespace qv::wks
