/*
 * Writes sheets in each output format through wks::Output, reads them back through wks::Input and
 * expects the same names and values. Variables are declared first, then the file is opened, then
 * records are set and written one by one, and qv_closefiles puts the result in place. EveryKind
 * runs its tests once for each file type, with differences in limits and characters chosen from
 * the type. The last test looks at the folder instead, to see what is there before, without and
 * after a successful close.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/worksheets/conversion.h"
#include "platform/worksheets/tests/sheets.h"
#include "tests/support/errors.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

using wks::FileType;
using wks::VarType;

class EveryKind : public testing::TestWithParam<FileType> {
 protected:
  TempDir dir_;
  std::string file_ = dir_ / "sheet";
};

INSTANTIATE_TEST_SUITE_P(Output, EveryKind, testing::ValuesIn(kAllFileTypes), [](const auto& info) {
  return std::to_string(static_cast<int>(info.param));
});

TEST_P(EveryKind, KeepsCenturiesDigitsAndZeros) {
  // The texts 00123 and 1e5 look like numbers and must stay texts. Sum is declared with two
  // decimals, yet 0.1 + 0.2 and 1e-300 come back in full, so the decimals do not round what is
  // stored.
  const Rows rows = {
      {"00123", 0.1 + 0.2, Date("1900-01-01")},
      {" Zoë\t", -123456789012.345, Date("1900-02-28 23:59:59")},
      {"1e5", int64_t{1} << 53, Date("1900-03-01")},
      {"two\r\nlines", -(1 << 29), Date("2096-12-31 13:05:01")},
      {Value(), 0, Date("13:05:00")},
      {"last", 1e-300, Value()},
  };
  WriteSheet(GetParam(), file_,
             {{"Zip"}, {"Sum", VarType::kNumeric, 9, 2}, {"Day", VarType::kDate}}, rows);
  Rows expected = rows;
  expected.insert(expected.begin(), {"Zip", "Sum", "Day"});
  EXPECT_EQ(ReadTable(file_), expected);
}

TEST_P(EveryKind, ConvertsOnlyWhereNothingIsLost) {
  // A value that does not fit the variable's type is written as text. 9007199254740993 is 2^53 +
  // 1, which a double cannot hold, and the dates before 1900 become texts of month, day and year.
  const struct {
    VarType type;
    Value given;
    Value read;
  } kCases[] = {
      {VarType::kNumeric, " 12.50", 12.5},
      {VarType::kNumeric, "n/a", "n/a"},
      {VarType::kNumeric, int64_t{9007199254740993}, "9007199254740993"},
      {VarType::kNumeric, "123456789012345678901", "123456789012345678901"},
      {VarType::kDate, "2031-07-04", Date("2031-07-04")},
      {VarType::kDate, Date("1899-12-31"), "12/31/1899"},
      {VarType::kDate, Date("1776-07-04"), "07/04/1776"},
      {VarType::kText, 42, "42"},
  };
  for (const auto& [type, given, read] : kCases) {
    WriteSheet(GetParam(), file_, {{"V", type}}, {{given}});
    EXPECT_EQ(ReadTable(file_), (Rows{{"V"}, {read}}));
  }
}

TEST_P(EveryKind, TellsWhatACellCannotHold) {
  const std::map<FileType, size_t> kLongest = {{FileType::kExcel, 32767},
                                               {FileType::kLotus, 239},
                                               {FileType::kLotus3, 511},
                                               {FileType::kQuattro, 254},
                                               {FileType::kSymphony, 239}};
  const std::string longest(kLongest.at(GetParam()), 'x');
  const bool unicode = GetParam() == FileType::kExcel;
  // The length is given because of the zero byte inside: Ω takes two bytes in UTF-8, and the zero
  // and z one each.
  const std::string odd("Ω\0z", 4);
  wks::Output output = OpenSheet(GetParam(), file_, {{"A"}, {"B"}, {"C"}});
  // The limit counts characters, so é fills one place although it has two bytes in UTF-8.
  EXPECT_FALSE(output.qv_SetVarAnyFromStr(0, "é" + longest.substr(1)));
  EXPECT_TRUE(output.qv_SetVarAnyFromStr(1, longest + "y").too_long);
  const wks::Loss loss = output.qv_SetVarAnyFromStr(2, odd);
  EXPECT_EQ(loss.characters, !unicode);
  // The stored text is reported where it differs from the given one. Outside Excel, Ω and the zero
  // byte each turn into a question mark.
  EXPECT_EQ(loss.stored, unicode ? "" : "??z");
  output.qv_WriteRecord();
  output.qv_closefiles();
  EXPECT_EQ(ReadTable(file_)[1], (Row{"é" + longest.substr(1), longest, unicode ? odd : "??z"}));
}

TEST_P(EveryKind, RefusesWhatLiesBeyondTheLastRowAndColumn) {
  std::vector<wks::Variable> variables(256, {"N", VarType::kNumeric});
  wks::Output output = OpenSheet(GetParam(), file_, variables);
  // The names take the first row, so the sheet has one row more: 65536 or 8192.
  const int most = GetParam() == FileType::kExcel ? 65535 : 8191;
  for (int record = 1; record <= most; ++record) {
    // The other records stay empty and are left out on reading, so the last row that comes back
    // shows that the final cell was kept.
    if (record == most) output.qv_SetVarAnyFromStr(255, record);
    output.qv_WriteRecord();
  }
  // The refused record does no harm to those before it: the file can still be closed and read.
  EXPECT_ERROR(output.qv_WriteRecord(), wks::kSheetFull);
  output.qv_closefiles();
  EXPECT_EQ(ReadTable(file_).back().back(), most);

  variables.push_back({"Extra"});
  EXPECT_ERROR(OpenSheet(GetParam(), file_, variables), wks::kSheetFull);
}

TEST(Output, AppearsCompleteOrNotAtAll) {
  const TempDir dir;
  const std::string file = dir.Write("in/out.xls", "yesterday's");
  // This Output is destroyed without qv_closefiles, so the old file stays and nothing else is left
  // beside it.
  OpenSheet(FileType::kExcel, file, {{"A"}}).qv_WriteRecord();
  EXPECT_EQ(dir.Read("in/out.xls"), "yesterday's");
  EXPECT_THAT(ListFiles(dir / "in"), testing::ElementsAre("out.xls"));

  wks::Output output = OpenSheet(FileType::kExcel, file, {{"A"}});
  std::filesystem::remove_all(dir / "in");
  // A failed close loses nothing. Once the folder is back, the second close below writes the whole
  // sheet.
  EXPECT_THROW(output.qv_closefiles(), Error);
  EXPECT_THROW(OpenSheet(FileType::kExcel, file, {{"A"}}), Error);
  MakeDirectories(dir / "in");
  EXPECT_ERROR(OpenSheet(FileType::kExcel, dir / "in", {{"A"}}), kPathAccess);
  output.qv_closefiles();
  EXPECT_EQ(ReadTable(file), Rows{{"A"}});
}

}  // namespace
}  // namespace qv::test
