/*
 * Puts worksheet files together record by record, opens them through wks::Input and compares the
 * names and records that come back. The small builders make single cells, Wk1, Wk3 and Biff8Sheet
 * enclose them between an opening and an end record, and the fixture writes the bytes to a
 * temporary file and opens it. A test then picks a page, range or option, and ReadTable works out
 * the columns anew before it reads, so one Input can serve several tables. The tests on real files
 * are skipped where the samples are absent.
 */
#include <gmock/gmock.h>

#include <limits>
#include <string>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/worksheets/conversion.h"
#include "platform/worksheets/excel/number_formats.h"
#include "platform/worksheets/tests/sheets.h"
#include "tests/support/errors.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;
using wks::VarType;

// The end record matters: a sheet that stops without it is refused as incomplete.
std::string Wk1(const std::string& records) { return Rec(0, {6, 4}) + records + Rec(1); }

// The record holds the column before the row, although the arguments give the row first. The
// apostrophe is an alignment mark that does not become part of the text, and a zero byte ends the
// text.
std::string Label(int row, int column, const char* text) {
  return Rec(0x0F, {0xFF, Word(column), Word(row), "'", text, 0});
}

// The number has to be a double here, because Field turns an int into a single byte and a double
// into eight.
std::string Number(int row, int column, double number, int format = 0xFF) {
  return Rec(0x0E, {format, Word(column), Word(row), number});
}

std::string Biff8Sheet(const std::string& records) {
  return Rec(0x809, {Word(0x600), Word(0x10)}) + records + Rec(0x0A);
}

// The zeros are given as a std::string with a length, since a Field made from a literal would stop
// at the first zero byte.
std::string Wk3(const std::string& records) {
  return Rec(0, {Word(0x1000), std::string(24, '\0')}) + records + Rec(1);
}

class InputTest : public testing::Test {
 protected:
  // Each call writes over the same file, so a test can open many sheets in turn.
  wks::Input Open(const std::string& bytes) {
    return wks::Input::qv_openinputfile(dir_.Write("sheet", bytes));
  }
  Rows Read(const std::string& bytes) { return ReadTable(dir_.Write("sheet", bytes)); }

  // Names in C3 and E3, records in rows 4 and 6.
  wks::Input OpenSparse() {
    // Row 6 is written ahead of the names in row 3, so the reader has to put the cells in order
    // itself. Row 5 and columns A, B and D stay empty.
    return Open(Wk1(Number(5, 2, 2) + Label(2, 2, "Id") + Label(2, 4, "Town") + Number(3, 2, 1) +
                    Label(3, 4, "Ely")));
  }

  TempDir dir_;
};

TEST_F(InputTest, BlankRowsAndColumnsAreLeftOutUnlessAskedFor) {
  wks::Input input = OpenSparse();
  // Rows count from 0, so 2 is row 3, the first one that holds a cell.
  EXPECT_EQ(input.qv_Getwksstartrow(), 2);
  EXPECT_TRUE(input.qv_GetWksNameStat());
  EXPECT_EQ(ReadTable(input), (Rows{{"Id", "Town"}, {1, "Ely"}, {2, {}}}));
  // Once the records have run out, none is given until qv_InitReadOnly starts the table again.
  EXPECT_FALSE(input.qv_readRecord());
  input.qv_InitReadOnly();
  EXPECT_TRUE(input.qv_readRecord());

  // Now the columns start at A, and those without a title are named by their letters. The empty
  // row 5 comes back as five empty values instead of being passed over.
  input.qv_Setwksusenullcol(true);
  input.qv_SetWksRetNullRows(true);
  EXPECT_EQ(
      ReadTable(input),
      (Rows{{"A", "B", "Id", "D", "Town"}, {{}, {}, 1, {}, "Ely"}, Row(5), {{}, {}, 2, {}, {}}}));
}

TEST_F(InputTest, ARangeIsATableOfItsOwn) {
  wks::Input input = OpenSparse();
  // The corners are given in reverse and reach far beyond the cells, and still select rows 4 and
  // 6. The first row in the range holds a number, so it is a record and not names, and the columns
  // are called C and E.
  input.qv_SetWksRange({9000, 700, 3, 0});
  EXPECT_FALSE(input.qv_GetWksNameStat());
  EXPECT_EQ(ReadTable(input), (Rows{{"C", "E"}, {1, "Ely"}, {2, {}}}));
  // This is B3:D4, which takes in the title Id and the 1 below it, but not column E.
  input.qv_SetWksRange({2, 1, 3, 3});
  EXPECT_EQ(ReadTable(input), (Rows{{"Id"}, {1}}));

  // A range without cells can be set. The error comes when the table's columns are worked out.
  input.qv_SetWksRange({0, 0, 9, 1});
  EXPECT_THAT([&] { input.QV_ReadDict(); }, ThrowsMessage<Error>(HasSubstr("No cells found")));
  EXPECT_ERROR(Open(Wk1("")).QV_ReadDict(), wks::kNoCellsFound);
  // Pages count from 0, so page 1 would be a second one.
  EXPECT_ERROR(input.qv_SetWksPage(1), wks::kNoSuchRange);
  EXPECT_ERROR(input.qv_setWksRangeWithName("Gone"), wks::kNoSuchRange);
}

TEST_F(InputTest, NoTwoNamesAreAlike) {
  // The second column has no title and would be called B after its letter, which is taken. B_2
  // belongs to the last column, so it becomes B_3. The title " b " is trimmed and differs from B
  // in case alone, so it moves on to b_4 and keeps its own case.
  EXPECT_EQ(
      Read(Wk1(Label(0, 0, "B") + Number(1, 1, 1) + Label(0, 2, " b ") + Label(0, 3, "B_2")))[0],
      (Row{"B", "B_3", "b_4", "B_2"}));

  // A title is cut to the longest name that a field may have, and stays distinct once cut.
  const std::string title(70, 'T');
  // The number is added within the limit: 62 characters of the title and the two of _2 make 64.
  EXPECT_EQ(Read(Wk1(Label(0, 0, title.c_str()) + Label(0, 1, title.c_str())))[0],
            (Row{title.substr(0, 64), title.substr(0, 62) + "_2"}));
}

TEST_F(InputTest, AColumnTakesTheTypeThatLosesNothing) {
  constexpr int kTwoDecimals = 0x82;
  constexpr int kDate = 0xF9;
  // Column A stays numeric, as a blank label is no text. Column B stays a date column, with the
  // infinite number read as ERR. Column C mixes a date, a number and a text and so becomes text.
  // Column D does too: day 60 is 29 February 1900 in the worksheet's count, a day that never
  // existed, and so it stays 60.
  wks::Input input = Open(Wk1(Number(0, 0, 100, kTwoDecimals) + Number(1, 0, 0.125, kTwoDecimals) +
                              Label(2, 0, " ") + Number(0, 1, 35250, kDate) +
                              Number(1, 1, std::numeric_limits<double>::infinity()) +
                              Number(0, 2, 35250, kDate) + Number(1, 2, 1.5) + Label(2, 2, "007") +
                              Number(0, 3, 35250, kDate) + Number(1, 3, 60, kDate)));
  input.qv_SetWksMinStrWidth(255);
  EXPECT_EQ(ReadTable(input), (Rows{{"A", "B", "C", "D"},
                                    {100, Date("1996-07-04"), "07/04/1996", "07/04/1996"},
                                    {0.125, "ERR", "1.5", "60"},
                                    {{}, {}, "007", {}}}));
  // The format asks for two decimals, but 0.125 needs three. With three, 100 prints as 100.000,
  // which is seven characters wide.
  EXPECT_EQ(input.QV_GetVarType(0), VarType::kNumeric);
  EXPECT_EQ(input.QV_GetVarNDec(0), 3);
  EXPECT_EQ(input.qv_getvarprintWidth(0), 7);
  EXPECT_EQ(input.QV_GetVarType(1), VarType::kDate);
  EXPECT_EQ(input.QV_GetVarType(2), VarType::kText);
  // The longest text here has ten characters, so the width comes from the minimum set above.
  EXPECT_EQ(input.qv_getvarprintWidth(2), 255);
}

TEST_F(InputTest, ANumberHasTheDecimalsThatAWorksheetShows) {
  // Fifteen significant digits count. At that length 463.59999999999997 is 463.6 and 0.1 + 0.2 is
  // 0.3, so both have one decimal, while 0.123456789012345 keeps all of its fifteen.
  const struct {
    double number;
    int decimals;
  } kCases[] = {{463.59999999999997, 1}, {0.1 + 0.2, 1}, {0.123456789012345, 15},
                {1234567.890123, 6},     {-0.000501, 6}, {1e20, 0}};
  for (const auto& [number, decimals] : kCases) {
    wks::Input input = Open(Wk1(Number(0, 0, number)));
    input.QV_ReadDict();
    EXPECT_EQ(input.QV_GetVarNDec(0), decimals) << number;
  }
}

TEST_F(InputTest, FormulasGiveTheirStoredResults) {
  // The result takes eight bytes. Where the last two are 0xFFFF it is no number: the first byte
  // gives the kind (0 a text that follows in a record of its own, 1 a truth value, 2 an error, 3
  // an empty text) and the third the value.
  const auto formula = [](int row, int kind, int value) {
    return Rec(6, {Word(row), Word(0), Word(0), kind, 0, value, 0, 0, 0, Word(0xFFFF), Word(0)});
  };
  // The first formula holds a plain double, which reads as the text 2.5 because the column has
  // texts. Another record stands between the second formula and its text, and the text itself
  // breaks after ab: the continuation starts with flags 1 for wide characters, so 0xA9, 3 is Ω.
  // The empty text in the last row leaves no record.
  EXPECT_EQ(Read(Biff8Sheet(Rec(6, {Word(0), Word(0), Word(0), 2.5}) + formula(1, 0, 0) +
                            Rec(0x4BC) + Rec(0x207, {Word(3), 0, "ab"}) + Rec(0x3C, {1, 0xA9, 3}) +
                            formula(2, 1, 1) + formula(3, 2, 7) + formula(4, 3, 0))),
            (Rows{{"A"}, {"2.5"}, {"abΩ"}, {"TRUE"}, {"#DIV/0!"}}));

  // The result that is not a number stands for a text, which the next record brings. As the first
  // row then holds nothing but text, it gives the column's name and no records remain.
  const double no_number = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Read(Wk1(Rec(0x10, {0xFF, Word(0), Word(0), no_number, Word(1), 3}) +
                     Rec(0x33, {0xFF, Word(0), Word(0), "text", 0}))),
            Rows{{"text"}});
}

// Where a text of the shared table breaks into the next record, that record begins with the flags
// that say how wide its characters are. A record may hold nothing else, and so may the next one.
TEST_F(InputTest, SharedTextsGoOnAcrossAnyNumberOfBreaks) {
  const auto shared = [](int row, int index) {
    return Rec(0xFD, {Word(row), Word(0), Word(0), Word(index), Word(0)});
  };
  // The first text has five characters: a and b in one byte each, c and the dash in two bytes each
  // after flags 1, and d in one byte after flags 0. The second text's length follows d directly,
  // so one flags byte taken for a character would shift everything behind it.
  const std::string texts = Rec(0xFC, {Word(3), Word(0), Word(2), Word(0), Word(5), 0, "ab"}) +
                            Rec(0x3C, {1}) + Rec(0x3C, {1, "c", 0, 0x13, 0x20}) + Rec(0x3C, {0}) +
                            Rec(0x3C, {0}) + Rec(0x3C, {0, "d", Word(1), 0, "e"});
  EXPECT_EQ(Read(Biff8Sheet(texts + shared(0, 0) + shared(1, 1))), (Rows{{"abc\u2013d"}, {"e"}}));
}

// A formula whose result is a text is marked by a number that is none, and the text follows it.
// In the files of Quattro Pro for Windows that text begins with an alignment, as a label does.
TEST_F(InputTest, QuattroFormulasForWindowsGiveTheirTexts) {
  const double no_number = std::numeric_limits<double>::quiet_NaN();
  const auto formula = [&](int row) {
    return Rec(0x10, {0, 0, Word(row), Word(0), no_number, Word(0), Word(0), Word(0), 3});
  };
  // With an alignment of 0 the text is preceded by a zero byte, which must not be taken for the
  // end of an empty text.
  const auto result = [](int row, int alignment, const char* text) {
    return Rec(0x33, {0, 0, Word(row), Word(0), alignment, text, 0});
  };
  for (const int version : {0x1001, 0x1002}) {
    const std::string book = Rec(0, {Word(version)}) + Rec(0xCA, {0}) +
                             Rec(0x0F, {0, 0, Word(0), Word(0), "'", "Town", 0}) + formula(1) +
                             result(1, '\'', "Ely") + formula(2) + result(2, 0, "Hull") +
                             Rec(0xCB) + Rec(1);
    EXPECT_EQ(Read(book), (Rows{{"Town"}, {"Ely"}, {"Hull"}})) << version;
  }
}

TEST_F(InputTest, Wk3HasPagesNamesSharedFormatsAndItsOwnCharacters) {
  // The name DUE covers A1:B3 on the second page, and the cells stand in column B, so the empty
  // column A is left out. The first page has no name record and is called by its letter. In the
  // label, 0x82 alone is é, 0x05 leads the single byte of Ж, and 0x14 leads the two bytes of €.
  wks::Input input = Open(Wk3(
      Rec(0x23, {Word(14000), 1, 0, "Orders", 0}) +
      Rec(0x09, {Word(0), "DUE", std::string(13, '\0'), Word(0), 1, 0, Word(2), 1, 1}) +
      Rec(0x13, {1, 0, Word(1), 0xF2, 0, 0, 0x80, 1}) +
      Rec(0x13, {1, 2, Word(2), Word(1), Word(1)}) +
      Rec(0x16, {Word(0), 1, 1, "^", 0x82, 0x05, 0xC6, 0x14, 0x20, 0xAC, 0}) +
      Rec(0x18, {Word(1), 1, 1, Word(2 * 366)}) + Rec(0x18, {Word(2), 1, 1, Word(7 << 4 | 1)})));
  EXPECT_EQ(input.qv_GetWksPageName(0), "A");
  EXPECT_EQ(input.qv_GetWksPageName(1), "Orders");
  // Names are found whatever their case.
  input.qv_setWksRangeWithName("due");
  // An even word holds twice its value, so 2 * 366 is day 366, the last of 1900 because the count
  // includes a 29 February. An odd word holds a value to be scaled: here 7 times 5000 gives day
  // 35000.
  EXPECT_EQ(ReadTable(input), (Rows{{"éЖ€"}, {Date("1900-12-31")}, {Date("1995-10-28")}}));
}

TEST_F(InputTest, SaysWhyAFileCannotBeRead) {
  // Opening the file is enough to raise these errors. Column 256 is one past the last, as columns
  // count from 0, and the last case asks for a shared text in a file without a table of them.
  const std::pair<std::string, const char*> kCases[] = {
      {"", "not a worksheet"},
      {"Name,Town\r\n", "not a worksheet"},
      {Wk1(Rec(0x4B, {1, 2})), "password"},
      {Wk3(Rec(0x02, {1, 2})), "password"},
      {Biff8Sheet(Rec(0x2F, {1, 0})), "password"},
      {Rec(0, {6, 4}) + Number(0, 0, 1), "incomplete"},
      {Wk1(Number(0, 256, 1)), "damaged"},
      {Biff8Sheet(Rec(0xFD, {Word(0), Word(0), Word(0), Word(0), Word(0)})), "damaged"},
  };
  for (const auto& [bytes, reason] : kCases) {
    EXPECT_THAT([&] { Open(bytes); }, ThrowsMessage<Error>(HasSubstr(reason)));
  }
}

// A record whose length was damaged takes the records behind it for its own, and everything after
// it is read from the wrong place: the sheet is refused, rather than read with records missing.
TEST_F(InputTest, ADamagedRecordLengthRefusesTheSheet) {
  // The size stands in the two bytes after the type. The first record in the given bytes alone is
  // changed, and its data stays as it was.
  const auto with_length = [](std::string record, int size) {
    return record.replace(2, 2, Word(size));
  };
  // The longest length, on a record that is followed by exactly as many bytes of whole records.
  const auto at_most = [&](const std::string& record, const std::string& following) {
    // These are the bytes that the record claims beyond its own. The filler makes up the rest,
    // less four for its header. For the Excel start, of 32 bytes, that is 65507, of which 3000
    // cells of 18 bytes fill 54000 and the filler's data 11503. The following records must stay at
    // least four bytes below the claim, or the unsigned subtraction would wrap.
    const size_t taken = 0xFFFF - (record.size() - 4);
    return with_length(record, 0xFFFF) + following +
           Rec(0xEF, {std::string(taken - following.size() - 4, '\0')});
  };
  std::string wk1_numbers;
  std::string excel_numbers;
  for (int row = 1; row <= 3000; ++row) {
    wk1_numbers += Number(row, 0, row);
    excel_numbers += Rec(0x203, {Word(row), Word(0), Word(0), static_cast<double>(row)});
  }
  const std::string wk1_start =
      Rec(0x06, {Word(0), Word(0), Word(1), Word(3000)}) + Label(0, 0, "N") + Number(1, 0, 1);
  // These bounds give the row and column after the last, 3001 and 1, where those of WK1 give the
  // last row itself, 3000.
  const std::string excel_bounds =
      Rec(0x200, {Word(0), Word(0), Word(3001), Word(0), Word(0), Word(1), Word(0)});
  const std::string excel_start = Rec(0x204, {Word(0), Word(0), Word(0), Word(1), 0, "N"}) +
                                  Rec(0x203, {Word(1), Word(0), Word(0), 1.0});

  // In the WK3 case the 16 bytes are the cell's own six and the whole ten of the next record.
  // Reading then goes on at a true record start, so the length itself has to give the damage away.
  const std::pair<const char*, std::string> kCases[] = {
      {"WK1, a cell's length at its most", Wk1(at_most(wk1_start, wk1_numbers) + wk1_numbers)},
      {"WK1, a cell's length that takes the next cell",
       Wk1(with_length(wk1_start, 30) + wk1_numbers)},
      {"WK1, bounds cut short", Wk1(with_length(wk1_start, 4) + wk1_numbers)},
      {"WK1, a cell outside the bounds", Wk1(wk1_start + wk1_numbers + Number(2, 7, 1))},
      {"WK1, an end before the end of the file", Wk1(wk1_start) + wk1_numbers + Rec(1)},
      {"XLS, a cell's length at its most",
       Biff8Sheet(excel_bounds + at_most(excel_start, excel_numbers) + excel_numbers)},
      {"XLS, a cell's length that takes the next cell",
       Biff8Sheet(excel_bounds + with_length(excel_start, 32) + excel_numbers)},
      {"XLS, bounds cut short", Biff8Sheet(with_length(excel_bounds, 10) + excel_start)},
      {"WK3, a cell's length that takes the next cell",
       Wk3(with_length(Rec(0x18, {Word(0), 0, 0, Word(2)}), 16) +
           Rec(0x18, {Word(1), 0, 0, Word(4)}))},
  };
  for (const auto& [damage, bytes] : kCases) {
    EXPECT_THAT([&] { Read(bytes); }, ThrowsMessage<Error>(HasSubstr("damaged"))) << damage;
  }
  // The same records undamaged are accepted. Row 1 is written twice and counts once, so the names
  // and 3000 records make 3001.
  EXPECT_EQ(Read(Wk1(wk1_start + wk1_numbers)).size(), 3001);
  EXPECT_EQ(Read(Biff8Sheet(excel_bounds + excel_start + excel_numbers)).size(), 3001);
}

TEST(Input, ExcelPicturesTellDatesFromNumbers) {
  using enum wks::NumberFormat::Kind;
  // Letters in quotes or in brackets such as [Red] do not make a date. A lone mmmm is a month, but
  // mm beside ss is minutes. [h]:mm counts hours on past a day, so it is no time of day and stays
  // a plain number.
  const std::pair<const char*, wks::NumberFormat> kCases[] = {
      {"General", {}},
      {"[$-409]D\\-MMM\\-YY;@", {kDate}},
      {"mmmm", {kDate}},
      {"h:mm AM/PM", {kTime}},
      {"mm:ss.0", {kTime}},
      {"[h]:mm", {}},
      {"0.0\" days\"", {kFixed, 1}},
      {"[Red]#,##0.00_);(0.000)", {kFixed, 2}},
      {"0.00E+00", {}},
  };
  for (const auto& [picture, expected] : kCases) {
    const wks::NumberFormat format = wks::biff::FormatOfPicture(picture);
    EXPECT_EQ(format.kind, expected.kind) << picture;
    EXPECT_EQ(format.decimals, expected.decimals) << picture;
  }
}

TEST(Input, FindsTheNamedRangesOfRealFiles) {
  SKIP_WITHOUT_SAMPLES();
  const struct {
    const char* file;
    const char* name;
    Row first_record;
  } kCases[] = {
      {"excel/namesdemo.xls", "RECTANGLE2", {64, 128, 256, 512}},
      {"excel/namesdemo.xls", "Apostrophe", {42}},
      {"excel/named_ranges_2011.xls", "row6_", {6, 12, 72}},
      {"lotus/KSBASE.WK1", "DEPTH", {32}},
      {"quattro/KSBASE.WQ1", "DATE", {Date("1996-07-03")}},
  };
  for (const auto& [file, name, first_record] : kCases) {
    auto input = wks::Input::qv_openinputfile((SamplesDir() / file).string());

    // The file itself spells the first name rectangle2.
    input.qv_setWksRangeWithName(name);
    EXPECT_EQ(ReadTable(input).at(1), first_record) << file;
  }
}

TEST(Input, ListsOnlyNamesOfBlocksAndEachOnce) {
  SKIP_WITHOUT_SAMPLES();
  const auto input = wks::Input::qv_openinputfile((SamplesDir() / "excel/namesdemo.xls").string());
  std::string names;
  for (int i = 0; i < input.qv_GetWksNRanges(); ++i) names += input.qv_GetWksRangeName(i) + " ";
  // Names that belong to one sheet and differ in case alone are kept apart by the sheet's name in
  // front.
  EXPECT_EQ(names,
            "Apostrophe Expenses Profit rectangle1 rectangle2 Sales Year_Tot LocalRange "
            "Sheet2!localRange Sheet3!Localrange Print_Area ");
}

TEST_F(InputTest, LaterQuattroFilesKeepFormulaTextsAndDates) {
  SKIP_WITHOUT_SAMPLES();
  auto input = wks::Input::qv_openinputfile((SamplesDir() / "quattro/KS4000.WQ2").string());
  // This is E4:G4, a single row of texts, which therefore become the names of a table without
  // records.
  input.qv_SetWksRange({3, 4, 3, 6});
  EXPECT_EQ(ReadTable(input), (Rows{{"sal", "SOIL:", "c"}}));

  // The number in A2 becomes a day in the style "Date", and a name for it is added.
  std::string bytes = ReadFile((SamplesDir() / "quattro/testQuattro.wb1").string());
  // These bytes must occur in the sample exactly as built here, otherwise find gives npos and
  // replace throws. The half in 35250.5 is noon.
  const std::string cell = Rec(0x0D, {0, 0, Word(1), Word(2), Word(1)});
  bytes.replace(bytes.find(cell), cell.size(),
                Rec(0x0E, {0, 0, Word(1), Word(6 << 3), 35250.5}) +
                    Rec(0x0B, {Word(1), 1, 3, "Day", Word(0), 0, 0, Word(1)}));
  input = Open(bytes);
  input.qv_setWksRangeWithName("Day");
  EXPECT_EQ(ReadTable(input), (Rows{{"A"}, {Date("1996-07-04 12:00")}}));
}

}  // namespace
}  // namespace qv::test
