// What a run does to the value of a field, from its source to its destination.

#include <fmt/format.h>

#include "main/common/ini.h"
#include "main/engine/tests/run_fixture.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using enum db::FieldType;

// One field of a record and what a run must make of it. Check turns a list of these into one
// record with a column per case: given goes into the source, options changes the source field's
// row, and stored is compared with the text read back from the destination. In given and stored
// "~" stands for a null.
struct FieldCase {
  db::FieldDef from;
  std::string given;
  db::FieldDef to;
  std::string stored;
  // Left empty, Check formats nothing for this field, so the value is converted by the field types
  // alone.
  std::function<void(FieldRow&)> options = {};
  // The message of the one exception expected for this field. Left empty, the field must log
  // nothing, as Check compares the whole log.
  std::string logged = {};
};

// A destination of the kind that these connect strings name: a table of data.mdb, a text file, or
// a table of a directory driver such as "DBASE IV;".
const std::string kInDataMdb = "";
// Compared in Check to choose how the destination is made and read back. The string itself is not
// passed on from there, unlike that of a directory driver.
const std::string kInTextFile = "EXT;TEXT";

// The cases are the columns of one record, as a run takes far longer to set up than to check.
void Check(std::vector<FieldCase> cases, bool from_text_file,
           const std::string& destination = kInDataMdb) {
  RunFixture f;
  Fields from, to;
  Lines given, logged;
  for (FieldCase& c : cases) {
    // The size before the value is added numbers the column, so case 0 is F0 on both sides. The
    // same name later finds the field for its options and stands in the expected log line.
    c.from.name = c.to.name = fmt::format("F{}", given.size());
    from.push_back(c.from);
    to.push_back(c.to);
    given.push_back(c.given);
    // The record number is 1, as there is one record. A null is logged as nothing: "2026-02-30" in
    // column 11 gives "1,Invalid date,Src Field:F11,Destn Field:F11,Original Value:2026-02-30,New
    // Value:".
    if (!c.logged.empty()) {
      logged.push_back(
          fmt::format("1,{0},Src Field:{1},Destn Field:{1},Original Value:{2},"
                      "New Value:{3}",
                      c.logged, c.to.name, c.given, c.stored == "~" ? "" : c.stored));
    }
  }
  // Quotes keep a value such as $1,234.50 in one column of the text file, so a given value must
  // hold no quote itself. In a table the columns are split at "|", which no value may hold there.
  const TableRow source = from_text_file ? f.TextSource(from, '"' + Join(given, "\",\"") + '"')
                                         : f.TableSource("S", from, {Join(given, "|")});
  f.Connect(source, destination == kInDataMdb    ? f.TableDestination("D", to)
                    : destination == kInTextFile ? f.TextDestination(to)
                                                 : f.DirectoryDestination(destination, "D", to));
  for (const FieldCase& c : cases) {
    if (c.options) f.setup.Format(source, c.from.name, c.options);
  }

  // A failed ASSERT leaves Check but not the test that called it, so further calls of Check still
  // run. It also keeps the code below from reading records that were never written.
  ASSERT_TRUE(f.Go()) << Join(f.user.shown, "\n");
  // The first record is split at plain commas when it comes from a text file, without regard to
  // quotes, so a value stored there must hold no comma.
  const Lines stored = destination == kInDataMdb ? Split(f.Records("D").at(0), "|")
                       : destination == kInTextFile
                           ? Split(Split(f.home.Read("out.txt"), "\r\n").at(0), ",")
                           : Split(f.Records("D", {f.home.path(), destination}).at(0), "|");
  // at() throws if fewer columns come back than there are cases, instead of reading beyond the
  // end.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(stored.at(i), cases[i].stored) << "case " << i << ": " << cases[i].given;
  }
  // The expected lines were gathered in column order, so the order of the log counts too.
  EXPECT_EQ(f.Exceptions(), logged);
}

// The name stays empty because Check gives the field its own.
db::FieldDef As(db::FieldType type) { return Typed("", type); }
db::FieldDef Chars(int size = 40) { return Text("", size); }

// Makes a function that sets one option of a FieldRow. V is deduced apart from T so that a string
// option can be given a literal; with no value given, V is T and the option is set to true. A
// literal is captured as a pointer, so a text passed this way must outlive the function.
template <class T, class V = T>
std::function<void(FieldRow&)> With(T FieldRow::*option, V value = true) {
  return [=](FieldRow& row) { row.*option = value; };
}

// Positions count characters from 1 and include both ends: 3 to 5 of "äbcd" gives "cd ", with ä as
// one character and a blank for the missing fifth.
std::function<void(FieldRow&)> Substring(int start, int end) {
  return [=](FieldRow& row) { std::tie(row.start_pos, row.end_pos) = std::pair(start, end); };
}

// The arguments describe the source; the destination is fixed as day, month, year with points.
// 19991231 read as YMD thus becomes 31.12.99.
std::function<void(FieldRow&)> Dates(std::string order, std::string delimiter, bool long_year) {
  return [=](FieldRow& row) {
    row.source_date_order = order;
    row.source_date_delim = delimiter;
    row.source_4_digit_year = long_year;
    row.destn_date_order = "DMY";
    row.destn_date_delim = ".";
  };
}

TEST(FieldValues, EachOptionFormats) {
  const auto function = [](const char* name) { return With(&FieldRow::special_function, name); };
  // Padding fills the smaller of the two sizes: "a " from 4 characters into 40 is justified in 4,
  // "12" from 40 into 5 becomes 00012. The sign stays in front of the zeros, as in -012, and 000
  // is not stripped to nothing. 2.675 must give 2.68 although its nearest binary number lies just
  // below the half. The number 10299 has lost the zero of its month and is still read as 01/02/99.
  Check({{Chars(), "müller", Chars(), "MÜLLER", With(&FieldRow::upper_case)},
         {Chars(), "ABC", Chars(), "abc", With(&FieldRow::lower_case)},
         {Chars(), "o'brien", Chars(), "O'Brien", With(&FieldRow::proper_name)},
         {Chars(), " a ", Chars(), "a ", With(&FieldRow::ltrim)},
         {Chars(), " a ", Chars(), " a", With(&FieldRow::rtrim)},
         {Chars(4), "a ", Chars(), "   a", With(&FieldRow::right_justify)},
         {Chars(4), " a", Chars(), "a   ", With(&FieldRow::left_justify)},
         {Chars(), "12", Chars(5), "00012", With(&FieldRow::add_leading_zeros)},
         {As(kLong), "-12", Chars(), "-012", With(&FieldRow::add_leading_zeros)},
         {Chars(), "0070", Chars(), "70", With(&FieldRow::remove_leading_zeros)},
         {Chars(), "000", Chars(), "000", With(&FieldRow::remove_leading_zeros)},
         {As(kDouble), "2.675", As(kDouble), "2.68", With(&FieldRow::round, "2")},
         {Chars(), "äbcd", Chars(), "cd ", Substring(3, 5)},
         {Chars(), "John Smith", Chars(), "Smith, John", With(&FieldRow::last_first_name)},
         {Chars(), "Smith, John", Chars(), "John Smith", With(&FieldRow::last_last_name)},
         {Chars(), " ", Chars(), "none", With(&FieldRow::default_value, "none")},
         {As(kLong), "~", As(kLong), "7", With(&FieldRow::default_value, "7")},
         {Chars(), "Dr. Ann Lee", Chars(), "Lee", function("ParseLastName()")},
         {Chars(), "Austin Texas 73301", Chars(2), "TX", function("ParseState()")},
         {Chars(), "19991231", Chars(), "31.12.99", Dates("YMD", "", true)},
         {Chars(), "31.12.2026", As(kDate), "2026-12-31", Dates("DMY", ".", true)},
         {As(kLong), "10299", Chars(), "02.01.99", Dates("MDY", "", false)}},
        false);
}

TEST(FieldValues, NoOptionCostsAValueItsDigitsOrItsCentury) {
  // Built from single characters, so the zero byte is part of the value and does not end it. The
  // byte FF is not valid UTF-8, and the blank at the end would show any trimming.
  const std::string kBytes = {'\xFF', 'z', '\0', ' ', 'b', ' '};
  // Padding to a width must not cut a longer value: 123456 stays whole although -12 above is
  // padded to four characters. Small numbers keep their decimals without an exponent, nulls stay
  // null, and a date keeps its time. Characters 7 to 10 of a date are its year, as its text has
  // the year last, while the whole date as a number is 20260102. The memo and the binary value
  // keep their small letters and blanks even with upper_case set. The last case does lose digits,
  // and so must be logged.
  Check({{As(kLong), "123456", Chars(), "123456", With(&FieldRow::add_leading_zeros)},
         {As(kLong), "123456", As(kLong), "123456", With(&FieldRow::right_justify)},
         {Chars(), "abc", Chars(5), "  abc", With(&FieldRow::right_justify)},
         {As(kDouble), "0.00000012", Chars(), "0.00000012", With(&FieldRow::upper_case)},
         {As(kDouble), "~", As(kDouble), "~", With(&FieldRow::round, "2")},
         {Chars(), "~", Chars(), "~", With(&FieldRow::upper_case)},
         {As(kDate), "2026-01-02 13:05:09", As(kDate), "2026-01-02 13:05:09",
          With(&FieldRow::left_justify)},
         {As(kDate), "2026-01-02", As(kLong), "2026", Substring(7, 10)},
         {As(kDate), "2026-01-02", As(kLong), "20260102"},
         {As(kMemo), std::string(4500, ' ') + "x ", As(kMemo), std::string(4500, ' ') + "x ",
          With(&FieldRow::upper_case)},
         {As(kLongBinary), kBytes, As(kLongBinary), kBytes, With(&FieldRow::upper_case)},
         {As(kLong), "123456", Chars(4), "1234", {}, "String too long. Value will be truncated"}},
        false);
}

TEST(FieldValues, TextIsConvertedAndEveryLossIsLogged) {
  const std::string overflow = "Numeric overflow. Value will be set to zero";
  // The cases without a message are conversions that count as no loss: a minus behind the number,
  // an empty number or date that becomes null, -1 for Yes, and 26 read as 1926. Where a value is
  // lost, an invalid date becomes null, while a number out of range (70000 is beyond 32767, 300
  // beyond 255) and a text that is no number become zero. 2.75 is rounded to 3 and a long text is
  // cut to its field, both with a message.
  Check({{Chars(), "007", Chars(3), "007"},
         {As(kLong), "12-", As(kLong), "-12"},
         {As(kLong), "", As(kLong), "~"},
         {Chars(), "$1,234.50", As(kCurrency), "1234.5"},
         {Chars(), "y", As(kYesNo), "-1"},
         {As(kYesNo), "True", As(kYesNo), "-1"},
         {Chars(), "f", As(kYesNo), "0"},
         {As(kDate), "2026-07-04 13:05:00", As(kDate), "2026-07-04 13:05:00"},
         {As(kDate), "", As(kDate), "~"},
         {Chars(), "7/4/26", As(kDate), "1926-07-04"},
         {Chars(), "äbcdefgh", Chars(5), "äbcde", {}, "String too long. Value will be truncated"},
         {As(kDate), "2026-02-30", As(kDate), "~", {}, "Invalid date"},
         {As(kLong), "70000", As(kInteger), "0", {}, overflow},
         {Chars(), "300", As(kByte), "0", {}, overflow},
         {Chars(), "-1e400", As(kDouble), "0", {}, overflow},
         {As(kDouble), "2.75", As(kLong), "3", {}, "Field has no decimals. Value will be rounded"},
         {Chars(), "n/a", As(kLong), "0", {}, "Not a number. Value will be set to zero"}},
        true);
}

// One rule for every field that holds numbers: a number beyond the field's range is an overflow,
// and one within it takes the nearest number that the field holds, as the table's own program
// would. A field that holds decimal digits keeps every digit of a whole number, and one of fixed
// decimals says when it rounds.
TEST(FieldValues, ANumberFieldTakesTheNearestNumberAndOverflowsOnlyBeyondItsRange) {
  const std::string overflow = "Numeric overflow. Value will be set to zero";
  const std::string rounded = "Field has fewer decimals. Value will be rounded";
  // Above 2^53, about 9.007e15, a double no longer holds every whole number: 12345678901234567
  // lies between two that it holds and goes to ...568, and near 1.7e18 they are 256 apart. That is
  // not logged. Currency is a 64-bit integer of ten-thousandths, so 922337203685477 just fits and
  // 1e15 does not; its fifth decimal is rounded, which is logged.
  const std::vector<FieldCase> binary = {
      {Chars(), "9999999999999999", As(kDouble), "10000000000000000"},
      {Chars(), "1700000000000000001", As(kDouble), "1700000000000000000"},
      {Chars(), "12345678901234567", As(kDouble), "12345678901234568"},
      {Chars(), "-1e309", As(kDouble), "0", {}, overflow},
      {Chars(), "922337203685477", As(kCurrency), "922337203685477"},
      {Chars(), "1e15", As(kCurrency), "0", {}, overflow},
      {Chars(), "1.23456", As(kCurrency), "1.2346", {}, rounded}};
  // Both kinds of table store a double in binary, so the same cases must give the same values in
  // each.
  Check(binary, true, kInDataMdb);
  Check(binary, true, "PARADOX 4.X;");
  // A single has 24 bits of precision, so 2^24 + 1 = 16777217 goes to 16777216. Its largest number
  // is about 3.4e38, which 3.5e38 exceeds.
  Check({{Chars(), "16777217", As(kSingle), "16777216"},
         {Chars(), "3.5e38", As(kSingle), "0", {}, overflow}},
        true, kInDataMdb);
  // Here the digits are stored as such, so numbers that a double would change come back exactly. A
  // long takes 11 digits, more than 32 bits hold, and overflows at 12. 1e309 is an overflow here
  // too.
  Check({{Chars(), "9999999999999999", As(kDouble), "9999999999999999"},
         {Chars(), "1700000000000000001", As(kDouble), "1700000000000000001"},
         {Chars(), "-12345678901234567", As(kDouble), "-12345678901234567"},
         {Chars(), "1e309", As(kDouble), "0", {}, overflow},
         {Chars(), "12345678901", As(kLong), "12345678901"},
         {Chars(), "123456789012", As(kLong), "0", {}, overflow},
         {Chars(), "1.23456", As(kCurrency), "1.2346", {}, rounded}},
        true, "DBASE IV;");
  // A text file also keeps the last digit, which a way through a double would lose, and still
  // refuses 1e309.
  Check({{Chars(), "1700000000000000001", As(kDouble), "1700000000000000001"},
         {Chars(), "1e309", As(kDouble), "0", {}, overflow}},
        true, kInTextFile);
}

// Derives from the fixture as well, so a test calls TextSource, Connect or Go directly, and
// googletest makes a new object, with its own fixture, for each test.
struct FieldValuesTest : testing::Test, RunFixture {
  // Appends the calculated field to a table D of that one field.
  void Calculate(
      const TableRow& source, std::string expression, db::FieldDef to = Text("X"),
      const std::function<void(FieldRow&)>& options = [](FieldRow&) {}) {
    // The field must be added before Format can find it by its name.
    setup.AddCalculated(source, "X", std::move(expression));
    setup.Format(source, "X", options);
    Connect(source, TableDestination("D", {to}));
  }

  // Takes the row by value and sets its two ids, so a test names only the fields that matter to
  // it.
  void AddReplacement(ReplacementRow row) {
    row.setup_id = setup.id();
    row.replace_id = library.NewReplaceId();
    TestRows(library).tblReplacements.Add(row);
  }
};

TEST_F(FieldValuesTest, PartsHaveTheirOwnOptionsAndTheWholeHasTheOwners) {
  // The numbers in an expression are field orders: A is 1, B is 2 and INNER is 3. B gives 7
  // without its zeros, INNER gives 7+1, and X joins " ann ", "+", "7+1" and "!" before its own
  // upper_case turns the whole to " ANN +7+1!".
  const TableRow source = TextSource({Text("A"), Text("B")}, "\" ann \",007\n");
  setup.Format(source, "B", With(&FieldRow::remove_leading_zeros));
  setup.AddCalculated(source, "INNER", R"([{2}]+"+1")");
  Calculate(source, R"([{1}]+"+"+[{3}]+CHR(33))", Text("X"), With(&FieldRow::upper_case));
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre(" ANN +7+1!"));
}

TEST_F(FieldValuesTest, ACopyOfADateIsReadInItsFilesFormat) {
  const TableRow source = TextSource({Typed("Born", kDate)}, "02.01.2026\n");
  // The delimiter replaces the dashes of the format, so the file's dates read dd.mm.yyyy. Read
  // with the month first, 02.01.2026 would be the first of February.
  ChangeTable(source, [](TableRow& t) { t.date_format = "dd-mm-yyyy", t.date_delimiter = "."; });
  Calculate(source, "[{1}]", Typed("X", kDate));
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("2026-01-02"));
}

TEST_F(FieldValuesTest, ATextFileGetsDatesInItsFormatAndNoLineBreaks) {
  const Fields fields = {Typed("A", kDate), Typed("B", kDate), Typed("Note", kMemo)};
  const TableRow source = TableSource("S", fields, {"2026-01-02|2031-03-04 05:06:07|a\r\nb"});
  const TableRow file = TextDestination({fields[0], Text("B"), fields[2]});
  // The format has no time. A had none to lose, while the 05:06:07 of B is dropped and logged,
  // although B goes into a text field.
  ChangeTable(file, [](TableRow& t) { t.date_format = "dd-mm-yyyy", t.date_delimiter = "/"; });
  Connect(source, file);
  // An option on the date must not keep it from being written in the file's format.
  setup.Format(source, "A", With(&FieldRow::rtrim));
  ASSERT_TRUE(Go());
  EXPECT_EQ(home.Read("out.txt"), "02/01/2026,04/03/2031,ab\r\n");
  EXPECT_THAT(Exceptions(), ElementsAre(StartsWith("1,Date format has no time of day,Src Field:B"),
                                        StartsWith("1,Line break removed")));
}

// The thread that reads a text file also writes a date as the destination file has it, where there
// is nothing to log; with a host, which may change any value, the record loop does it all. Both
// write and log the same.
TEST(FieldValues, ADateWrittenAheadIsTheOneThatTheRecordLoopWrites) {
  // Among these are an empty line, a day that does not exist, a time alone, blanks around a date,
  // and dates that fit one of the source formats but not the others.
  const std::string lines =
      "2026-01-02\n2026-01-02 13:05:09\n\n2026-02-30\n13:05\n1900-12-31 00:00:01\n"
      "02.01.2026 10:30\n7/4/26\n0000-00-00\n9999-12-31\n 2026-01-02 \n";
  using Formats = std::pair<std::string, std::string>;
  const Formats sources[] = {{"yyyy-mm-dd", "-"}, {"dd.mm.yyyy hh:nn", "."}, {"", ""}};
  const Formats destinations[] = {
      {"dd-mm-yyyy", "/"}, {"yyyy-mm-dd hh:nn:ss", "-"}, {"", ""}, {"mmm d yyyy ", " "}};
  for (const auto& [source_format, source_delimiter] : sources) {
    for (const auto& [format, delimiter] : destinations) {
      SCOPED_TRACE(source_format + " to " + format);
      std::vector<std::pair<std::string, Lines>> written;
      // The run without a host comes first, so written[0] is from the reading thread and
      // written[1] from the record loop.
      for (const bool host : {false, true}) {
        // A new fixture for each run, so that neither the output file nor the log holds anything
        // of the run before.
        RunFixture f;
        f.host.present = host;
        const TableRow source = f.TextSource({Typed("Born", kDate)}, lines);
        f.ChangeTable(source, [&](TableRow& t) {
          t.date_format = source_format, t.date_delimiter = source_delimiter;
        });
        const TableRow file = f.TextDestination({Typed("Born", kDate)});
        f.ChangeTable(file,
                      [&](TableRow& t) { t.date_format = format, t.date_delimiter = delimiter; });
        f.Connect(source, file);
        ASSERT_TRUE(f.Go()) << Join(f.user.shown, "\n");
        written.emplace_back(f.home.Read("out.txt"), f.Exceptions());
      }
      // Two empty files would also be equal; this makes sure that dates were written.
      EXPECT_THAT(written[0].first, HasSubstr("2026"));
      EXPECT_EQ(written[0], written[1]);
    }
  }
}

// The thread that reads a text file also writes a number as the destination file has it, where
// nothing is rounded or logged; with a host, which may change any value, the record loop does it
// all. Both write and log the same, whatever the field's decimals, type and file. Each field of a
// record is a shape of destination field, each with the same value.
TEST(FieldValues, ANumberWrittenAheadIsTheOneThatTheRecordLoopWrites) {
  // The list goes round the limits: 15 and 16 digits, the largest 64-bit integer and a number
  // beyond it, halves that must round alike, numbers with blanks, commas or exponents, and texts
  // that are no numbers.
  const Lines numbers = {"0",
                         "-0",
                         "12",
                         "-12",
                         "0012",
                         "123456789012345",
                         "-12345678901234",
                         "1234567890123456",
                         "9223372036854775807",
                         "99999999999999999999",
                         "0.5",
                         "2.5",
                         "-2.5",
                         "1.15",
                         "444.555",
                         "-0.000",
                         "0.000001",
                         "1.0000001",
                         "12.50",
                         ".5",
                         "5.",
                         "-.5",
                         " 12",
                         "12 ",
                         "1,234",
                         "1e5",
                         "-1.5e-3",
                         "1e999",
                         "abc",
                         "--1",
                         ""};
  struct Shape {
    db::FieldType type;
    int decimals;
  };
  const Shape shapes[] = {{kDouble, 0}, {kDouble, 2},   {kDouble, 7},
                          {kLong, 0},   {kCurrency, 4}, {kText, 0}};
  Lines lines;
  for (const std::string& number : numbers) {
    // Repeats the number once for each shape, in quotes so that 1,234 stays one value.
    lines.push_back(fmt::format("\"{}\"", fmt::join(Lines(std::size(shapes), number), "\",\"")));
  }
  using File = std::function<void(TableRow&)>;
  // Implied decimals change how the digits are written, and a point as the delimiter clashes with
  // the decimal point, so the short way has to heed both.
  const std::pair<std::string, File> files[] = {
      {"plain", [](TableRow&) {}},
      {"two implied decimals", [](TableRow& t) { t.implied_decimals = 2; }},
      {"points between fields",
       [](TableRow& t) { t.ascii_format = "Custom Delimited", t.field_delimiter = "."; }}};
  for (const db::FieldType from : {kDouble, kLong, kText}) {
    for (const auto& [file_name, change_file] : files) {
      SCOPED_TRACE(
          fmt::format("from type {} into a file with {}", static_cast<int>(from), file_name));
      std::vector<std::pair<std::string, Lines>> written;
      for (const bool host : {false, true}) {
        RunFixture f;
        f.host.present = host;
        Fields given, taken;
        for (const Shape& shape : shapes) {
          given.push_back(Typed(fmt::format("N{}", given.size()), from));
          // Takes its name from the field just added to given, so the two lines must keep this
          // order for the names to agree.
          taken.push_back(Typed(given.back().name, shape.type));
        }
        const TableRow source = f.TextSource(given, Join(lines, "\n"));
        const TableRow file = f.TextDestination(taken);
        f.ChangeTable(file, change_file);
        // The decimals belong to the destination's field rows, which exist once TextDestination
        // has made the file; taken and shapes run in step.
        for (size_t i = 0; i < std::size(shapes); ++i) {
          FieldRow field = f.setup.Field(file, taken[i].name);
          field.decimal = shapes[i].decimals;
          TestRows(f.library).Detail(file.side()).Save(field);
        }
        f.Connect(source, file);
        ASSERT_TRUE(f.Go()) << Join(f.user.shown, "\n");
        written.emplace_back(f.home.Read("out.txt"), f.Exceptions());
      }
      EXPECT_THAT(written[0].first, HasSubstr("444"));
      EXPECT_EQ(written[0], written[1]);
    }
  }
}

// A text that fits its field is stored as it is, unless a line break stands anywhere in it.
TEST_F(FieldValuesTest, ALineBreakIsTakenOutOfATextWhereverItStands) {
  const Fields fields = {Text("Note")};
  // The break stands last, in the middle and near the start, as a lone CR or a lone LF. The third
  // record has none and must be missing from the log.
  const TableRow source =
      TableSource("S", fields,
                  {"abcdefghijklmnopqrstuvwxyz0123\r", "abcdefghijklmnopq\nrstuvwxyz",
                   "no line break in these 33 bytes.", "a\nb"});
  Connect(source, TextDestination(fields));
  ASSERT_TRUE(Go());
  EXPECT_EQ(home.Read("out.txt"),
            "abcdefghijklmnopqrstuvwxyz0123\r\n"
            "abcdefghijklmnopqrstuvwxyz\r\n"
            "no line break in these 33 bytes.\r\n"
            "ab\r\n");
  EXPECT_THAT(Exceptions(),
              ElementsAre(StartsWith("1,Line break removed"), StartsWith("2,Line break removed"),
                          StartsWith("4,Line break removed")));
}

TEST_F(FieldValuesTest, ANumberWithMoreDecimalsThanItsTextFieldIsRoundedAndLogged) {
  const TableRow source = TextSource({Typed("N", kDouble)}, "444.555\n1.15\n");
  const TableRow file = TextDestination({Typed("N", kDouble)});
  // This is a copy of the row; the new number of decimals counts once Save has written it back.
  FieldRow field = setup.Field(file, "N");
  field.decimal = 2;
  TestRows(library).Detail(file.side()).Save(field);
  Connect(source, file);
  ASSERT_TRUE(Go());
  // 444.555 loses a decimal and is logged, while 1.15 fits two decimals and is not.
  EXPECT_EQ(home.Read("out.txt"), "444.56\r\n1.15\r\n");
  EXPECT_THAT(Exceptions(), ElementsAre(StartsWith(
                                "1,Field has fewer decimals. Value will be rounded,Src Field:N,"
                                "Destn Field:N,Original Value:444.555,New Value:444.56")));
}

TEST_F(FieldValuesTest, AFieldThatRefersToItselfIsRefused) {
  // A is field 1 and X is field 2, so [{2}] in X's own expression means X.
  Calculate(TextSource({Text("A")}, "a\n"), "[{1}]+[{2}]");
  EXPECT_FALSE(Go());
  EXPECT_THAT(user.shown, ElementsAre(StartsWith("Field orders are incorrect.  Setup file")));
}

TEST_F(FieldValuesTest, ACounterIssuesOneValueForEachRecordEvenAsAKey) {
  const TableRow source = TextSource({Text("A")}, "a\nb\n");
  setup.AddCalculated(source, "X", "{Increment(0099)}");
  setup.Format(source, "X", With(&FieldRow::increment, "0099"));
  // X is matched as the key and stored as well, so its value is needed twice for a record. A new
  // one at each use would leave gaps instead of 0100 and 0101.
  Connect(source, TableDestination("D", {Text("X"), Text("A")}, {}, "X"), "U", {{"X", "X"}});
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("0100|a", "0101|b"));
}

TEST_F(FieldValuesTest, IncrementNextGoesOnBehindTheHighestValue) {
  const TableRow source = TextSource({Text("A")}, "a\n");
  for (const char* alias : {"X", "Y"}) {
    setup.AddCalculated(source, alias, "{INCREMENTNEXT()}");
    setup.Format(source, alias, With(&FieldRow::increment_next));
  }
  // X is a text field, where "9" sorts behind "10"; the next value must still be 11, so the values
  // are compared as numbers, and the null is passed over.
  Connect(source, TableDestination("D", {Text("X")}, {"10", "~", "9"}));
  Connect(source, TextDestination({Long("Y")}));
  ASSERT_TRUE(Go());
  // The second run goes on from the first: 12 in the table, and 2 on a further line of the text
  // file.
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("10", "~", "9", "11", "12"));
  EXPECT_EQ(home.Read("out.txt"), "1\r\n2\r\n");
}

TEST_F(FieldValuesTest, GivenValuesAreFetchedOnce) {
  const TableRow source = TextSource({Text("A")}, "a\nb\n");
  const std::pair<const char*, std::string FieldRow::*> kGiven[] = {
      {"Who", &FieldRow::user_inputted},
      {"Site", &FieldRow::ini_setting},
      {"Lot", &FieldRow::command_line},
      {"Gone", &FieldRow::command_line}};
  Fields fields;
  // The option's value is the field's own name: the question to ask, the key to read or the
  // parameter to look for. Lot finds LOT(42) whatever the case.
  for (const auto& [name, option] : kGiven) {
    setup.AddCalculated(source, name, "");
    setup.Format(source, name, With(option, name));
    fields.push_back(Text(name));
  }
  Connect(source, TableDestination("D", fields));
  WriteINI("USER SETTINGS", "Site", "North", services.settings.gIniFile);
  services.settings.gCommandLine += " LOT(42)";

  EXPECT_FALSE(Go()) << "nobody answers the question";
  // What was shown piles up over the runs, so it is cleared to let the last check count the
  // questions of the second run alone. One answer then serves both records.
  user.shown.clear();
  user.inputs = {"Ann"};
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("Ann|North|42|~", "Ann|North|42|~"));
  EXPECT_THAT(user.shown, ElementsAre("Who", StartsWith("Command line parameter GONE was")));
}

TEST_F(FieldValuesTest, DisallowNullsStoresABlankOrAZero) {
  const Fields fields = {Text("A"), Long("N"), Typed("Day", kDate)};
  Connect(TableSource("S", fields, {"~|~|~"}), TableDestination("D", fields));
  WriteINI("defaults", "disallownulls", "true", services.settings.gIniFile);
  ASSERT_TRUE(Go());
  // The text becomes a blank and the number a zero, but the date stays null.
  EXPECT_THAT(Records("D"), ElementsAre(" |0|~"));
}

TEST_F(FieldValuesTest, AValueOutOfRangeIsLoggedSkippedOrEndsTheRun) {
  const TableRow source = TextSource({Long("N")}, "9\n100\n10\n4\n");
  Connect(source, TableDestination("D", {Long("N")}));
  // Both ends belong to the range, as 10 is stored. It is compared as numbers: as text, 9 would
  // lie behind 10.
  setup.Format(source, "N", [](FieldRow& row) {
    row.from_range = "5", row.to_range = "10", row.range_continue = "A";
    row.range_log = row.range_skip = true;
  });
  // Yes to 100 goes on but skips its record; No to 4 ends the run at record 4, with 3 in the
  // status.
  user.answers = {Answer::kYes, Answer::kNo};
  EXPECT_FALSE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("9", "10"));
  EXPECT_EQ(Status(), "Cancelled 3");
  EXPECT_EQ(user.shown.at(0),
            "Field 'N' containing '100 does not fall into valid range. Continue with transfer?");
  EXPECT_THAT(home.Read("RANGE.LOG"),
              HasSubstr(" Record#4 - Field 'N' containing '4 does not fall into valid range.\r\n"));
}

TEST_F(FieldValuesTest, ADateThatIsNotInItsFormatAsksAndIsLogged) {
  const TableRow source = TextSource({Text("A")}, "99/99/99\n1/2/99\nsoon\n");
  Connect(source, TableDestination("D", {Text("A")}));
  setup.Format(source, "A", Dates("MDY", "/", false));
  user.answers = {Answer::kNo};
  EXPECT_FALSE(Go());
  // The first date is logged and stored as a null. 1/2/99 is read with the month first and written
  // with the day first. The third record is logged but not stored.
  EXPECT_THAT(Records("D"), ElementsAre("~", "02.01.99"));
  EXPECT_THAT(Exceptions(),
              ElementsAre(StartsWith("1,Invalid date"), StartsWith("3,Invalid date")));
}

TEST_F(FieldValuesTest, ReplacementsApplyInOrderWhereTheirConditionsHold) {
  const Fields fields = {Text("A"), Text("B"), Typed("Day", kDate), Long("N")};
  const TableRow source =
      TableSource("S", fields, {"Ltd|xxcat|1999-12-31|~", "big LTD|xxCat|2000-01-01|2"});
  Connect(source, TableDestination("D", fields));
  setup.Format(source, "B", Substring(3, 5));
  // The date to search for and its replacement are written month first, whatever the field's
  // source shows.
  AddReplacement({.field_order = 3, .search_for = "12/31/1999", .replace_with = "1/2/2026"});
  AddReplacement({.table_id = source.table_id,
                  .search_for = "ltd",
                  .replace_with = "Inc",
                  .match_whole_field = true});
  AddReplacement({.field_order = 2, .search_for = "c", .replace_with = "b", .match_case = true});
  AddReplacement({.field_order = 1,
                  .search_for = "i",
                  .replace_with = "a",
                  .condition_id = setup.AddCondition(source, "N", "=", "2")});
  ASSERT_TRUE(Go());
  // "Ltd" matches as a whole field in any case, "big LTD" does not. N is null in the first record,
  // so the i of "Inc" stays, while "big" becomes "bag". With match_case, c is found in "cat" but
  // not in "Cat".
  EXPECT_THAT(Records("D"), ElementsAre("Inc|bat|2026-01-02|~", "bag LTD|Cat|2000-01-01|2"));
  EXPECT_THAT(Exceptions(), IsEmpty());
}

TEST_F(FieldValuesTest, AnEditedLookUpListCountsOnceItIsMarked) {
  Calculate(TextSource({Text("A")}, "Chief Ann Lee\n"), "[{1}]", Text("X"),
            With(&FieldRow::special_function, "PARSEFIRSTNAME()"));
  ASSERT_TRUE(Go());
  TestRows(library).tblPrefix.Add({"Chief."});
  // The same run object serves both runs, so it has to be told that the list changed. Then "Chief"
  // is a prefix and Ann the first name.
  run.MarkLookupsStale();
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("Chief", "Ann"));
}

}  // namespace
}  // namespace qv::test
