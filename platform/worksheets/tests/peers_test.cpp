// We read what other programs wrote as other readers do, and they read what we write.

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/worksheets/tests/sheets.h"
#include "tests/support/command.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

using wks::FileType;
using wks::VarType;

// The filled cells as texts, by page, row and column.
using Cells = std::map<std::tuple<int, int, int>, std::string>;

// Cells are parted by byte 2 and their fields by byte 1, since a text may hold line breaks or
// commas. Dates are put in the form that our own texts have: a serial below 1 is a time, one with
// a fraction has both parts, and a whole one is a day.
constexpr char kListWithXlrd[] = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr)
for page, sheet in enumerate(book.sheets()):
    for row in range(sheet.nrows):
        for column, cell in enumerate(sheet.row(row)):
            text = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                mask = '%H:%M:%S' if text < 1 else '%m/%d/%Y %H:%M:%S' if text % 1 else '%m/%d/%Y'
                text = xlrd.xldate_as_datetime(text, book.datemode).strftime(mask)
            if cell.ctype == xlrd.XL_CELL_BOOLEAN: text = 'TRUE' if text else 'FALSE'
            if cell.ctype == xlrd.XL_CELL_ERROR: text = xlrd.error_text_from_code[text]
            sys.stdout.buffer.write(f'{page}\1{row}\1{column}\1{text}\2'.encode())
)";

// The first CSV line is dropped and rows count from the next one. CSV has no pages, so the page is
// given as 0, and cells that read nan are left out.
constexpr char kListCsv[] = R"(
import csv, sys
for row, texts in enumerate(list(csv.reader(sys.stdin))[1:]):
    for column, text in enumerate(texts):
        if text != 'nan': print(f'0\1{row}\1{column}\1{text}', end='\2')
)";

Cells ParseListing(const std::string& listing) {
  Cells cells;
  for (const std::string& line : Split(listing, "\2")) {
    const std::vector<std::string> items = Split(line, "\1");
    // Blank texts are dropped here and in ByUs alike, so that the numbers of cells can be
    // compared.
    if (items.empty() || IsBlank(items[3])) continue;
    cells[{IntVal(items[0]), IntVal(items[1]), IntVal(items[2])}] = items[3];
  }
  return cells;
}

Cells ByXlrd(const std::string& file) {
  return ParseListing(OutputOf({kPython, "-c", kListWithXlrd, file}));
}

// Converts the file to Excel with the Lotus importer and lists the copy. An ERR arrives there as
// #NUM!, so it is turned back into the word that our reader gives.
Cells BySsconvert(const std::string& file) {
  const TempDir dir;
  OutputOf({"ssconvert", "-I", "Gnumeric_lotus:lotus", file, dir / "copy.xls"});
  Cells cells = ByXlrd(dir / "copy.xls");
  for (auto& [place, text] : cells) {
    if (text == "#NUM!") text = "ERR";
  }
  return cells;
}

// It gives six digits of a number, and leaves out ERR and the formulas that gave a text or 0.
Cells ByWks2csv(const std::string& file) {
  const std::string csv = OutputOf({"wks2csv", "-D%m/%d/%Y", file});
  return ParseListing(Run({.arguments = {kPython, "-c", kListCsv}, .input = csv}).out);
}

// Positions must match those of the peers, so empty rows and columns are kept and the row of names
// is returned as a record too. A column's index then counts from A.
Cells ByUs(const std::string& file) {
  auto input = wks::Input::qv_openinputfile(file);
  input.qv_Setwksusenullcol(true);
  input.qv_SetWksRetNullRows(true);
  input.ReturnNamesRow();
  Cells cells;
  for (int page = 0; page < input.qv_GetWksNPages(); ++page) {
    input.qv_SetWksPage(page);
    // A page without cells is no failure and adds nothing. Another error fails the test, but the
    // remaining pages are still read.
    try {
      const Rows rows = ReadTable(input);
      for (int row = 1; row < std::ssize(rows); ++row) {
        for (int column = 0; column < std::ssize(rows[row]); ++column) {
          const std::string text = rows[row][column].ToText();
          // Row 0 of the table holds the names, so row 1 is the sheet's start row.
          if (!IsBlank(text)) cells[{page, input.qv_Getwksstartrow() + row - 1, column}] = text;
        }
      }
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), wks::kNoCellsFound);
    }
  }
  return cells;
}

// Looks for the expected cells among those found and does not notice extra ones, so callers
// compare the sizes as well. Where both texts are numbers they are compared by value, with a
// tolerance relative to the expected one: 1e-5 allows 1234.5 to be off by about 0.012. The first
// mismatch ends the comparison.
void ExpectToHold(const Cells& found, const Cells& expected, double tolerance) {
  ASSERT_FALSE(expected.empty());
  for (const auto& [place, text] : expected) {
    SCOPED_TRACE(testing::PrintToString(place));
    ASSERT_TRUE(found.contains(place)) << text;
    const auto number = ParseNumber(text);
    const auto other = ParseNumber(found.at(place));
    if (number && other) {
      ASSERT_NEAR(*other, *number, std::abs(*number) * tolerance);
    } else {
      ASSERT_EQ(found.at(place), text);
    }
  }
}

// The file, the program that reads it, the relative tolerance for numbers, and how many cells we
// find that the program leaves out.
struct Sample {
  const char* file;
  Cells (*peer)(const std::string&);
  double tolerance = 0;
  size_t missed_by_peer = 0;
};

constexpr Sample kSamples[] = {
    {"excel/as3xls_BIFF2.xls", ByXlrd},
    {"excel/testEXCEL_3.xls", ByXlrd},
    {"excel/biff4_no_format_no_window2.xls", ByXlrd},
    {"excel/named_ranges_2011.xls", ByXlrd},
    {"excel/namesdemo.xls", ByXlrd},
    {"excel/1904DateWindowing.xls", ByXlrd},
    {"lotus/testLotus123.wks", BySsconvert},
    {"lotus/KSBASE.WK1", BySsconvert, 1e-12},
    {"lotus/PEYTREND.WK3", BySsconvert},
    {"lotus/write_L45.wk4", ByWks2csv, 1e-5, 1},
    {"quattro/KSBASE.WQ1", ByWks2csv, 1e-5, 6},
    {"quattro/KS4000.WQ2", ByWks2csv, 1e-5, 34},
    {"quattro/testQuattro.wb1", ByWks2csv},
};

TEST(Peers, AgreeWithUsOnEverySample) {
  SKIP_WITHOUT_SAMPLES();
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.file);
    const Cells ours = ByUs(SamplesDir() / sample.file);
    const Cells theirs = sample.peer(SamplesDir() / sample.file);
    ExpectToHold(ours, theirs, sample.tolerance);
    // The count is exact, so a cell that we invent or lose shows even where the peer has gaps.
    EXPECT_EQ(ours.size(), theirs.size() + sample.missed_by_peer);
  }
}

TEST(Peers, ReadWhatWeWrite) {
  const Rows rows = {{"Ann", 1234.5, Date("2031-07-04")},
                     {"'quoted", -7, Date("1931-07-04")},
                     {"no amount", Value(), Date("1996-02-29")}};
  // The empty amount in the third record has no entry, so a reader that finds a cell there fails
  // on the count. The apostrophe of 'quoted has to survive beside the alignment mark that Lotus
  // labels begin with.
  const Cells expected = {
      {{0, 0, 0}, "NAME"},      {{0, 0, 1}, "AMOUNT"},     {{0, 0, 2}, "DUE"},
      {{0, 1, 0}, "Ann"},       {{0, 1, 1}, "1234.5"},     {{0, 1, 2}, "07/04/2031"},
      {{0, 2, 0}, "'quoted"},   {{0, 2, 1}, "-7"},         {{0, 2, 2}, "07/04/1931"},
      {{0, 3, 0}, "no amount"}, {{0, 3, 2}, "02/29/1996"},
  };
  const std::pair<FileType, Cells (*)(const std::string&)> kReaders[] = {
      {FileType::kExcel, ByXlrd},         {FileType::kLotus, BySsconvert},
      {FileType::kLotus, ByWks2csv},      {FileType::kLotus3, BySsconvert},
      {FileType::kLotus3, ByWks2csv},     {FileType::kQuattro, ByWks2csv},
      {FileType::kSymphony, BySsconvert},
  };
  for (const auto& [type, peer] : kReaders) {
    SCOPED_TRACE(static_cast<int>(type));
    const TempDir dir;
    WriteSheet(type, dir / "out",
               {{"NAME"}, {"AMOUNT", VarType::kNumeric, 9, 2}, {"DUE", VarType::kDate}}, rows);
    const Cells found = peer(dir / "out");
    ExpectToHold(found, expected, 0);
    EXPECT_EQ(found.size(), expected.size());
  }
}

TEST(Peers, ReadExcelTextsThatSpanRecords) {
  Rows rows;
  Cells expected = {{{0, 0, 0}, "NOTE"}};
  // In UTF-16, x and é take one unit, the emoji two and the last text three, so record breaks fall
  // at varying places, also next to a surrogate pair. The longest text has 27000 units, within the
  // 32767 that a cell can hold.
  for (const std::string unit : {"x", "é", "😀", "a😀"}) {
    for (const int count : {1, 3, 2050, 8207, 9000}) {
      const std::string text = ReplaceAll(std::string(count, '.'), ".", unit);
      rows.push_back({text});
      // The row was added just before, so the size is already its place below the names in row 0.
      expected[{0, std::ssize(rows), 0}] = text;
    }
  }
  const TempDir dir;
  WriteSheet(FileType::kExcel, dir / "out.xls", {{"NOTE"}}, rows);
  // Comparing inside EXPECT_TRUE keeps a failure from printing texts of thousands of characters.
  EXPECT_TRUE(ByXlrd(dir / "out.xls") == expected);
  EXPECT_TRUE(ByUs(dir / "out.xls") == expected);

  // Another writer breaks its texts in other places. This one cannot write surrogate pairs.
  rows.resize(10);
  // The ten rows left are those of x and é, five lengths each, which come before the first emoji.
  WriteSheet(FileType::kExcel, dir / "out.xls", {{"NOTE"}}, rows);
  OutputOf({"ssconvert", dir / "out.xls", dir / "copy.xls"});
  EXPECT_TRUE(ReadTable(dir / "copy.xls") == ReadTable(dir / "out.xls"));
}

}  // namespace
}  // namespace qv::test
