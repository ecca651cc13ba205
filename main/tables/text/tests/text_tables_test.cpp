/*
 * Runs text tables from end to end: a test puts bytes into a file or opens a destination, moves
 * records through a TransferTable, and compares the records, the bytes of the file or its section
 * in TEXT.INI. One table row in the fixture carries the format settings, so a test changes that
 * row before it opens the table. Reader writes the source text and opens it, while Writer first
 * stores the destination and its field rows and then opens it. Lines may wait in memory until the
 * files are closed or made durable, which is why Written closes them before it reads.
 */
#include <fmt/format.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "main/tables/opening/stored_tables.h"
#include "main/tables/tests/tables_fixture.h"
#include "main/tables/text/text_ini.h"
#include "main/tables/text/text_sampling.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"
#include "tests/support/main/run_stage.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::Property;
using testing::Throws;

// Throws calls the object it is matched against, so the code under test is handed over as a lambda
// and not run beforehand.
auto ThrowsNumber(int number) { return Throws<Error>(Property(&Error::number, number)); }

class TextTableTest : public TablesTest {
 protected:
  // The description is taken from row at this moment, so later changes to row do not belong to
  // this call. Without fields the table guesses them from the text, as the tests of sizes rely on.
  std::unique_ptr<TransferTable> Reader(std::string_view text, FieldHeader fields = {}) {
    home.Write("a.txt", text);
    return tables.OpenForReading(TableDescription(row), std::move(fields));
  }

  // Gives back a table that stays in the care of tables. Once the files are closed, a test must
  // take a new reference from Open before it writes again.
  TransferTable& Writer(const FieldHeader& fields) {
    test::RunStage::Of(services).gInTransfer = true;
    // The stored row replaces the fixture's own before the loop, since the field rows below need
    // its table_id to be found again.
    row = setup.AddDestination(row, {});
    // Counts from 1 and serves as both field order and physical order, so the fields of a
    // delimited line stand in the order in which they are given.
    for (int order = 1; const FieldHeaderEntry& field : fields) {
      TestRows(library).tblDestnDetail.Add({.setup_id = setup.id(),
                                            .table_id = row.table_id,
                                            .field_order = order,
                                            .physical_order = order,
                                            .field_name = "[" + field.Name + "]",
                                            .field_alias = field.Name,
                                            .field_type = field.Type,
                                            .field_size = field.Size,
                                            .field_start_pos = field.StartPos,
                                            .include = true,
                                            .decimal = field.Decimals});
      ++order;
    }
    return Open(row);
  }

  // Closing comes first, as lines may still wait to be written. References to the open tables are
  // not to be used after this call.
  std::string Written() {
    tables.dvCloseFiles();
    return home.Read("a.txt");
  }

  // Each test runs on a fresh fixture, so settings changed here by one test do not reach the next.
  TableRow row = TextTable(home / "a.txt");
  const FieldHeader two_fields = {{"a"}, {"b"}};
};

class Only : public RecordFilter {
 public:
  explicit Only(std::string wanted) : wanted_(std::move(wanted)) {}
  // Compares the second field, counted from 0, as a whole value. A record that has nothing there
  // is therefore passed over when a text is wanted.
  bool Accepts(const TransferTable& table) override { return table.dvFv(1) == Value(wanted_); }

 private:
  std::string wanted_;
};

TEST_F(TextTableTest, DeliversEachSelectedRecordOnce) {
  const struct {
    const char* text;
    Records selected;
  } cases[] = {
      {"", {}},
      {"a,y", {}},
      {"a,y\r\n1,y", {{"1", "y"}}},
      {"\xEF\xBB\xBF"
       "a,b\n1,y\n2,n\n3,y\n",
       {{"1", "y"}, {"3", "y"}}},
      {"a,b\r\n1,n\r\n\xE9,y\r\n3,n\r\n\x1A", {{"é", "y"}}},
  };
  // The line a,y alone gives no record although it would pass the filter, because the first line
  // holds the field names. A byte order mark in front of the names and a closing 0x1A must not
  // become data, and the byte E9, which is not UTF-8 here, is read as é.
  Only filter("y");
  for (const auto& c : cases) {
    const auto table = Reader(c.text, two_fields);
    table->SetFilter(&filter);
    EXPECT_EQ(ReadAll(*table), c.selected) << c.text;
    // The same table is read a second time to show that reading starts over at the first record
    // with the filter still in force.
    EXPECT_EQ(ReadAll(*table), c.selected) << "again: " << c.text;
    EXPECT_TRUE(table->dvEOF());
  }
}

TEST_F(TextTableTest, PointsOutOddLinesAndGoesOn) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the text, where a plain char pointer would end. The names
  // line has three items, and lines are ragged by that number, not by the two fields read: 1,2,3
  // is in order, while 1 and 1,2,3,4 are not.
  const auto table = Reader(
      "a,b,c\n1,2,3\n1\n1,2,3,4\n\"1,2\n\0,2\n"s + std::string(5 << 20, 'x') + "\n8,9", two_fields);
  // The line of five megabytes is counted as well, although it cannot be read: five lines before
  // it, itself, and 8,9 make 7.
  EXPECT_EQ(table->dvRecordCount(), 7);
  ASSERT_TRUE(table->dvMoveFirst());
  EXPECT_EQ(table->flaw(), LineFlaw::kNone);
  ASSERT_TRUE(table->dvMoveNext());
  EXPECT_EQ(table->flaw(), LineFlaw::kRagged);
  EXPECT_TRUE(table->dvFv(1).IsEmpty());
  for (const LineFlaw flaw : {LineFlaw::kRagged, LineFlaw::kStrayQuote, LineFlaw::kBinary}) {
    ASSERT_TRUE(table->dvMoveNext());
    EXPECT_EQ(table->flaw(), flaw);
  }
  // The failed move has still passed the long line, so the next one reaches 8,9 instead of failing
  // again.
  EXPECT_THAT([&] { table->dvMoveNext(); }, ThrowsNumber(kTextTooLong));
  ASSERT_TRUE(table->dvMoveNext());
  EXPECT_EQ(table->dvFv(1), Value("9"));
}

TEST_F(TextTableTest, CutsFixedLinesByCharacters) {
  row.ascii_format = "Fixed Length";
  row.first_row_fields = false;
  row.implied_decimals = 2;
  // Positions count characters, not bytes: ë takes two bytes but one place. Zoë and a blank fill 1
  // to 4, 12345 fills 5 to 9, and x stands at 12 after two characters that belong to no field. The
  // mark is three wide but takes the one character left, and on the shorter second line it is
  // empty.
  const auto table = Reader("Zoë 12345..x\nAl  1", {{.Name = "name", .Size = 4},
                                                    {.Name = "sum", .Type = kDouble, .Size = 5},
                                                    {.Name = "mark", .Size = 3, .StartPos = 12}});
  EXPECT_EQ(ReadAll(*table), Records({{"Zoë ", "123.45", "x"}, {"Al  ", "1", Value()}}));
}

TEST_F(TextTableTest, EstimatesItsCountAndReturnsToAPosition) {
  std::string text = "a,b\n";
  for (int n = 1; n <= 30000; ++n) text += fmt::format("{},padding\n", n);
  const auto table = Reader(text);
  ASSERT_TRUE(table->dvMoveFirst());
  // Before the end has been met the count is an estimate, hence the wide margin. After the whole
  // file is read it must be exact.
  EXPECT_NEAR(table->dvRecordCount(), 30000, 10000);
  ASSERT_TRUE(table->dvMoveNext());
  const TransferTable::Position second = table->position();
  // Moves far from the second record, so that the return has to leave the place where the reading
  // stands.
  for (int record = 3; record <= 5000; ++record) ASSERT_TRUE(table->dvMoveNext());

  // Going back stops the reading ahead, which then loses no record and repeats none.
  ASSERT_TRUE(table->ReturnTo(second));
  EXPECT_EQ(table->dvFv(0), Value("2"));
  ASSERT_TRUE(table->dvMoveNext());
  EXPECT_EQ(table->RecordNumber(), 3);
  // The record in hand is the third, so the next one must hold 4, which is records + 1 before the
  // count goes up.
  int records = 3;
  for (; table->dvMoveNext(); ++records) {
    ASSERT_EQ(table->dvFv(0), Value(std::to_string(records + 1)));
  }
  EXPECT_EQ(records, 30000);
  EXPECT_EQ(table->dvRecordCount(), 30000);
  // Reading alone leaves no description behind.
  EXPECT_FALSE(IsFile(home / "TEXT.INI"));
}

// A conversion given while the thread reads ahead applies from the next record on: the one in hand
// was read before it, and the records read ahead without it are read again, none lost or repeated.
// A field keeps its first conversion, which another reader of the field may rely on.
TEST_F(TextTableTest, ConvertsAheadTheRecordsAfterTheConversionIsGiven) {
  std::string text = "a,b\n";
  for (int n = 1; n <= 3000; ++n) text += fmt::format("{},{}\n", n, n);
  const auto table = Reader(text);
  // An even number becomes a number times the factor; an odd one is left to the record loop.
  const auto times = [](int64_t factor) {
    // Returning false leaves the value unconverted, and dvFvAhead then gives a null pointer for
    // it.
    return [factor](const Value& value, Value& converted) {
      const int64_t number = std::stoll(value.text());
      if (number % 2 != 0) return false;
      converted.SetInteger(number * factor);
      return true;
    };
  };
  // Hands over the table's own value by reference, because the lookup answers for that very object
  // and not for an equal one.
  const auto ahead = [&](int field) { return table->dvFvAhead(field, table->dvFv(field)); };
  ASSERT_TRUE(table->dvMoveFirst());
  EXPECT_EQ(ahead(0), nullptr);
  int64_t record = 1;
  // The first conversion is given at record 1000 and checked up to 1999. One more move reaches
  // 2000, where the second is given and checked up to 2999, which leaves record 3000 for the end.
  for (const auto& [field, factor] : std::vector<std::pair<int, int64_t>>{{0, 10}, {1, 100}}) {
    for (; record % 1000 != 0; ++record) ASSERT_TRUE(table->dvMoveNext());
    ASSERT_TRUE(table->ConvertAhead(field, times(factor)));
    // A second conversion for the same field is refused, and the factor 7 must not show in any
    // value below.
    EXPECT_FALSE(table->ConvertAhead(field, times(7)));
    EXPECT_EQ(table->dvFv(0), Value(std::to_string(record)));
    // At record 2000 this holds for the first field too, though it has been converted since 1001:
    // giving another conversion also takes away what was converted for the record in hand.
    EXPECT_EQ(ahead(0), nullptr) << record;
    EXPECT_EQ(ahead(1), nullptr) << record;
    for (const int64_t last = record + 999; record < last; ++record) {
      ASSERT_TRUE(table->dvMoveNext());
      ASSERT_EQ(table->dvFv(0), Value(std::to_string(record + 1)));
      const Value* converted = ahead(field);
      // The table has already moved to record + 1 while record is not yet raised, so an even
      // record here means an odd number in the file, which the conversion declined.
      if (record % 2 == 0) {
        ASSERT_EQ(converted, nullptr) << record;
      } else {
        ASSERT_NE(converted, nullptr) << record;
        ASSERT_EQ(*converted, Value((record + 1) * factor));
        // Only for the record's own value, and not for a copy that may since have been changed.
        ASSERT_EQ(table->dvFvAhead(field, Value(table->dvFv(field))), nullptr);
      }
    }
  }
  // The last record, both of whose fields are converted.
  ASSERT_TRUE(table->dvMoveNext());
  EXPECT_EQ(*ahead(0), Value(30000));
  EXPECT_EQ(*ahead(1), Value(300000));
  EXPECT_FALSE(table->dvMoveNext());
}

// Lines that end with CR alone, as older Macintosh programs write them, are lines like any others,
// whether the reading thread took them apart or not, and after a return to one of them.
TEST_F(TextTableTest, ReadsLinesThatEndWithCarriageReturnsAlone) {
  {
    std::string text = "a,b\r";
    for (int n = 1; n <= 3000; ++n) text += fmt::format("{},x\r", n);
    // This table lives in its own scope, so it is gone before the second part writes over a.txt.
    const auto table = Reader(text);
    ASSERT_TRUE(table->dvMoveFirst());
    ASSERT_TRUE(table->dvMoveNext());
    const TransferTable::Position second = table->position();
    int records = 2;
    for (; table->dvMoveNext(); ++records) {
      ASSERT_EQ(table->dvFv(0), Value(std::to_string(records + 1)));
    }
    EXPECT_EQ(records, 3000);
    EXPECT_EQ(table->dvRecordCount(), 3000);
    ASSERT_TRUE(table->ReturnTo(second));
    EXPECT_EQ(table->dvFv(0), Value("2"));
    ASSERT_TRUE(table->dvMoveNext());
    EXPECT_EQ(table->dvFv(0), Value("3"));
  }
  row.ascii_format = "Fixed Length";
  row.first_row_fields = false;
  // The digit is the fifth character of both lines, but the sixth byte of the first, since ë takes
  // two bytes.
  const auto table = Reader("Zoë 1\rAl  2\r",
                            {{.Name = "name", .Size = 4}, {.Name = "n", .Size = 1, .StartPos = 5}});
  EXPECT_EQ(ReadAll(*table), Records({{"Zoë ", "1"}, {"Al  ", "2"}}));
}

TEST_F(TextTableTest, GuessesFieldsWithoutADescription) {
  home.Write("a.txt", "x,\"1,2\",\nlonger,3,,surplus\n");
  // The first line settles the number of fields, so the surplus item adds none. Sizes are the
  // longest values without their quotes: 6 for longer and 3 for 1,2. A field with no value at all
  // gets 30.
  EXPECT_EQ(dvTabledefsfield(tables, TableDescription(row)),
            FieldHeader({{"Field1", "Field1", kText, 6},
                         {"Field2", "Field2", kText, 3},
                         {"Field3", "Field3", kText, 30}}));

  // 1299 commas make 1300 items, which is beyond the limit of 1200 fields, so the rest is dropped
  // and the user is told.
  home.Write("a.txt", std::string(1299, ','));
  EXPECT_EQ(dvTabledefsfield(tables, TableDescription(row)).size(), 1200);
  EXPECT_THAT(user.shown, ElementsAre("Only first 1200 fields will be used."));
}

// Reading takes each value of a delimited file whole, so the fields that it is read by are measured
// over its first hundred lines, and a file of any size opens at once. Where the sizes become a
// structure or are written to, they hold the longest value of the whole file.
TEST_F(TextTableTest, GuessedSizesHoldEveryValueWhereTheyCanCutOne) {
  std::string text = "a,b\n";
  for (int n = 1; n < 150; ++n) text += fmt::format("{},short\n", n);
  // Stands on record 150, past the lines that are measured for reading, so its 25 characters do
  // not count there.
  const std::string longest = "a value far down the file";
  text += "150," + longest + "\n";
  const auto table = Reader(text);
  ASSERT_TRUE(table);
  // The size comes from the word short, yet the last record below still arrives uncut, because a
  // delimited value is not cut to its guessed size.
  EXPECT_EQ(table->fields().at(1).Size, 5);
  EXPECT_EQ(ReadAll(*table).back(), Record({"150", Value(longest)}));

  const int whole = static_cast<int>(longest.size());
  EXPECT_EQ(GuessFields(user, TableDescription(row), SizesFor::kStructure).at(1).Size, whole);
  TableDescription destination(row);
  destination.IsDestination = true;
  EXPECT_EQ(dvTabledefsfield(tables, destination).at(1).Size, whole);
  row.ascii_format = "Fixed Length";
  // Under the fixed format the whole line makes the first field, so the four characters of 150 and
  // its comma are added to the 25.
  EXPECT_EQ(dvTabledefsfield(tables, TableDescription(row)).at(0).Size, whole + 4);
}

// A line too long to be a record is a row without one, wherever it stands: it neither stops the
// fields from being guessed nor gives them its size.
TEST_F(TextTableTest, GuessesFieldsPastALineTooLongToRead) {
  // The sizes must come from the short lines on both sides of the long one: 8,99 stands after it
  // and gives the second field its size of 2.
  const std::string text = "a,b\n1,2\n" + std::string(5 << 20, 'x') + "\n8,99\n";
  const auto table = Reader(text);
  ASSERT_TRUE(table);
  EXPECT_THAT(table->fields(),
              ElementsAre(Field(&FieldHeaderEntry::Size, 1), Field(&FieldHeaderEntry::Size, 2)));
  for (const char* format : {"Comma Delimited", "Fixed Length"}) {
    row.ascii_format = format;
    EXPECT_NO_THROW(GuessFields(user, TableDescription(row), SizesFor::kStructure)) << format;
  }
  // The row still has the fixed format from the last pass of the loop, so the field is as wide as
  // the longest readable line, 8,99.
  EXPECT_EQ(GuessFields(user, TableDescription(row), SizesFor::kStructure).at(0).Size, 4);
}

TEST_F(TextTableTest, WritesDelimitedRecordsThatReadBack) {
  TransferTable& table = Writer({{"Name"},
                                 {.Name = "Photo", .Type = kLongBinary},
                                 {.Name = "Sum", .Type = kDouble, .Decimals = 2},
                                 {.Name = "Id", .Type = kLong},
                                 {.Name = "Born", .Type = kDate}});
  // This record is begun and then given up, so its Id of 1 must not turn up in the file or in the
  // next record.
  table.BeginAdd();
  EXPECT_FALSE(table.dvfvSet(3, 1));
  table.DiscardRecord();
  table.BeginAdd();
  // The blanks at the end are cut without being reported, and binary data is left out in the same
  // silent way.
  EXPECT_FALSE(table.dvfvSet(0, "a \"b\", c  "));
  EXPECT_FALSE(table.dvfvSet(1, Value::Binary("x")));
  // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
  // 2.67. The result has to follow the decimal digits.
  const std::optional<Alteration> rounded = table.dvfvSet(2, 2.675);
  ASSERT_TRUE(rounded.has_value());
  EXPECT_EQ(rounded->kind, Alteration::Kind::kRounded);
  EXPECT_EQ(rounded->stored, "2.68");
  table.WriteRecord();
  table.WriteTextLine("-- host");
  // The number is 2 to the power of 53 plus 1, which a double cannot hold, so it shows that whole
  // numbers are written without passing through one. An empty number leaves nothing between the
  // delimiters, whereas a date that was not set leaves an empty pair of quotes.
  AddRecord(table, {"007", {}, Value::Null(), 9007199254740993, *ParseDate("2026-12-31")});
  EXPECT_EQ(Written(),
            "\"NAME\",\"PHOTO\",\"SUM\",\"ID\",\"BORN\"\r\n"
            "\"a \"\"b\"\", c\",,2.68,,\"\"\r\n"
            "-- host\r\n"
            "\"007\",,,9007199254740993,\"2026-12-31\"\r\n");
  EXPECT_EQ(Stored(row)[0][0], Value("a \"b\", c"));
}

// A surround character at each place of values of many lengths is doubled, and nothing else.
TEST_F(TextTableTest, DoublesASurroundCharacterWhereverItStands) {
  row.first_row_fields = false;
  TransferTable& table = Writer(two_fields);
  std::string expected;
  for (size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    std::string quoted = text;
    // The quote moves as the value grows: it stands at 0 in a value of one character and at 20 in
    // one of forty.
    if (size > 0) quoted[size / 2] = '"';
    table.BeginAdd();
    EXPECT_FALSE(table.dvfvSet(0, text));
    EXPECT_FALSE(table.dvfvSet(1, quoted));
    table.WriteRecord();
    expected += fmt::format("\"{}\",\"{}\"\r\n", text, ReplaceAll(quoted, "\"", "\"\""));
  }
  EXPECT_EQ(Written(), expected);
}

// A value that the caller keeps where it is may be written from there, but the line and what is
// reported stay those of a copy. Each record is written both ways, and the lines compared.
class LentValuesTest : public TextTableTest {
 protected:
  // For each text four records are written: the copied one, a follower, the lent one, and its
  // follower. The follower sets the third field alone, so anything left over from the record
  // before would show in it.
  void ExpectLentAsCopied() {
    const std::vector<Value> texts = {"plain",
                                      "end blanks   ",
                                      "   ",
                                      "",
                                      Value::Null(),
                                      "a \"b\"",
                                      "a,b",
                                      "a;b",
                                      "x\ry\nz",
                                      "Zoë straße",
                                      " lead",
                                      "\"",
                                      ",",
                                      12.5,
                                      "007",
                                      *ParseDate("2026-12-31"),
                                      std::string(70, 'w'),
                                      Value::Binary("b,\"")};
    // Six values are taken in turn beside the texts, so the seventh text meets 12.5 again.
    const std::vector<Value> numbers = {12.5, Value::Null(), "007", "  ", 3, 0.05};
    row.first_row_fields = false;
    TransferTable& table =
        Writer({{"Text"}, {.Name = "Sum", .Type = kDouble, .Decimals = 1}, {"Next"}});
    // The flag of the inner loop is the index: 0 holds what was reported for copied values, 1 what
    // was reported for lent ones.
    std::vector<std::string> reported[2];
    for (size_t i = 0; i < texts.size(); ++i) {
      for (const bool lends : {false, true}) {
        table.BeginAdd();
        for (int field = 0; field < 2; ++field) {
          // Refers to the element in its vector and makes no copy, since a lent value has to stay
          // where it is until the record is written.
          const Value& value = field == 0 ? texts[i] : numbers[i % numbers.size()];
          const std::optional<Alteration> alteration =
              lends ? table.dvfvLend(field, value) : table.dvfvSet(field, value);
          reported[lends].push_back(
              alteration
                  ? fmt::format("{}:{}", static_cast<int>(alteration->kind), alteration->stored)
                  : "-");
        }
        table.WriteRecord();
        // What was lent to one record is not written in the next.
        table.BeginAdd();
        EXPECT_FALSE(table.dvfvSet(2, "next"));
        table.WriteRecord();
      }
    }
    EXPECT_EQ(reported[1], reported[0]);
    // The text with line breaks holds a CR and an LF apart from each other, so splitting at the
    // pair does not cut a record in two.
    const std::vector<std::string> lines = Split(Written(), "\r\n");
    // The one extra piece is the empty text after the last line end: 18 texts make 73 pieces.
    ASSERT_EQ(lines.size(), 4 * texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(lines[4 * i + 2], lines[4 * i]) << i;
      EXPECT_EQ(lines[4 * i + 3], lines[4 * i + 1]) << i;
    }
    // Guards against comparing lines that are alike only because the values are missing from both.
    EXPECT_THAT(lines, testing::Contains(HasSubstr("end blanks")).Times(2));
  }
};

TEST_F(LentValuesTest, Surrounded) { ExpectLentAsCopied(); }

TEST_F(LentValuesTest, NotSurrounded) {
  row.ascii_format = "DELIMITED(;)";
  // With the row's own delimiter empty, the semicolon comes from the parentheses of the format.
  row.field_delimiter = row.surround_char = "";
  ExpectLentAsCopied();
}

TEST_F(TextTableTest, KeepsItsColumnsWithoutASurroundCharacter) {
  row.ascii_format = "DELIMITED(;)";
  row.field_delimiter = row.surround_char = "";
  TransferTable& table = Writer(two_fields);
  table.BeginAdd();
  // Nothing can enclose the value here, so a delimiter within it would begin another column. It
  // becomes a blank and the change is reported, and so does a line break.
  EXPECT_EQ(table.dvfvSet(0, "x;y").value().kind, Alteration::Kind::kHoldsDelimiter);
  EXPECT_EQ(table.dvfvSet(1, "1\n2").value().stored, "1 2");
  table.WriteRecord();
  EXPECT_EQ(Written(), "A;B\r\nx y;1 2\r\n");
}

TEST_F(TextTableTest, KeepsItsColumnsWhereANumberCouldMakeTheDelimiter) {
  row.ascii_format = "DELIMITED(.)";
  row.field_delimiter = row.surround_char = "";
  row.first_row_fields = false;
  TransferTable& table =
      Writer({{.Name = "Sum", .Type = kDouble, .Decimals = 2}, {.Name = "Id", .Type = kLong}});
  table.BeginAdd();
  // With two decimals 1.5 is written as 1.50, whose point is the delimiter of this file. It turns
  // into 1 50, and the point that remains in the line parts the two columns.
  const std::optional<Alteration> defused = table.dvfvSet(0, 1.5);
  ASSERT_TRUE(defused.has_value());
  EXPECT_EQ(defused->kind, Alteration::Kind::kHoldsDelimiter);
  EXPECT_FALSE(table.dvfvSet(1, 2));
  table.WriteRecord();
  EXPECT_EQ(Written(), "1 50.2\r\n");
}

TEST_F(TextTableTest, WritesFixedColumnsAndRefusesWhatIsTooWide) {
  row.ascii_format = "Fixed Length";
  row.surround_char = "";
  row.first_row_fields = false;
  row.implied_decimals = 2;
  // The start positions decide where a field stands, not the order in which fields are given: the
  // name comes second here but first on the line.
  TransferTable& table = Writer({{.Name = "sum", .Type = kDouble, .Size = 5, .StartPos = 6},
                                 {.Name = "name", .Size = 3, .StartPos = 1}});
  AddRecord(table, {0.05, "Zoë"});
  AddRecord(table, {12.5, "Al"});
  table.BeginAdd();
  EXPECT_FALSE(table.dvfvSet(0, -7));
  // Implied decimals write the number without its point, so 1000 needs the six digits 100000 in a
  // column of five. The number is refused, not cut, and the field keeps the -700 it already had.
  EXPECT_THAT([&] { return table.dvfvSet(0, 1000); }, ThrowsNumber(kOverflow));
  // A text that is too long is cut to the first three characters and reported, whereas a number
  // would change its meaning.
  EXPECT_EQ(table.dvfvSet(1, "Éloïse").value().kind, Alteration::Kind::kTooLong);
  table.WriteRecord();
  EXPECT_EQ(Written(), "Zoë    005\r\nAl    1250\r\nÉlo   -700\r\n");
  EXPECT_EQ(Stored(row)[0][0], Value("  0.05"));
}

TEST_F(TextTableTest, ContinuesAFileInItsOwnWay) {
  row.surround_char = "";
  // This first opening stores the destination once. The cases then replace the file's bytes and
  // open the same row again.
  Writer({{"a"}});
  tables.dvCloseFiles();
  const struct {
    const char *before, *after;
    bool loses = false;
  } cases[] = {
      {"", "A\r\néЖ\r\n"},
      {"\xEF\xBB\xBF",
       "\xEF\xBB\xBF"
       "A\r\néЖ\r\n"},
      {"A\r\nü", "A\r\nü\r\néЖ\r\n"},
      {"A\rü", "A\rü\réЖ\r"},
      {"A\rü\r", "A\rü\réЖ\r"},
      {"A\r\n\xFC\r\n\x1A", "A\r\n\xFC\r\n\xE9?\r\n", true},
  };
  for (const auto& c : cases) {
    home.Write("a.txt", c.before);
    TransferTable& table = Open(row);
    table.BeginAdd();
    // The file of the last case holds the byte FC and so goes on in a code page that has é but not
    // Ж. The lost letter is written as a question mark and reported, and the closing 0x1A gives
    // way to the new line.
    EXPECT_EQ(table.dvfvSet(0, "éЖ").has_value(), c.loses);
    table.WriteRecord();
    EXPECT_EQ(Written(), c.after);
  }
}

TEST_F(TextTableTest, WritesNothingOfALineBeyondTheLimit) {
  // Without a names line the file stays empty unless some part of the refused record gets into it.
  row.first_row_fields = false;
  TransferTable& table = Writer(two_fields);
  EXPECT_THAT(
      [&] {
        AddRecord(table, {"x", std::string(65400, 'y')});
      },
      testing::ThrowsMessage<Error>(HasSubstr("65400 byte line length exceeded")));
  EXPECT_EQ(Written(), "");
}

// A line is put together where the file's lines wait to be written: one that is refused must
// leave no byte of itself there, in a new file and in one of a code page, where it is made apart.
TEST_F(TextTableTest, TakesBackALineBeyondTheLimitAndKeepsTheLinesAroundIt) {
  Writer(two_fields);
  tables.dvCloseFiles();
  const struct {
    const char *before, *after;
  } cases[] = {
      {"", "\"A\",\"B\"\r\n\"x\"\"y\",\"é,Ж\"\r\n\"z\",\"\"\r\n"},
      {"A,B\r\n\xFC\r\n", "A,B\r\n\xFC\r\n\"x\"\"y\",\"\xE9,?\"\r\n\"z\",\"\"\r\n"},
  };
  for (const auto& c : cases) {
    home.Write("a.txt", c.before);
    TransferTable& table = Open(row);
    // A refused record is not discarded by hand: the next BeginAdd has to start clean after the
    // failure.
    const auto write = [&](const Value& a, const Value& b) {
      table.BeginAdd();
      table.dvfvSet(0, a);
      table.dvfvSet(1, b);
      table.WriteRecord();
    };
    write("x\"y", "é,Ж");
    EXPECT_THAT([&] { write("x", std::string(65400, 'y')); }, ThrowsNumber(kTextTooLong));
    write("z", "");
    EXPECT_EQ(Written(), c.after);
  }
}

TEST_F(TextTableTest, ReportsAFullDiskAndLosesNothingToARetry) {
  TransferTable& table = Writer({{"a"}});
  AddRecord(table, {std::string(100, 'x')});
  {
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // The names and the record need 109 bytes, so a limit of 50 stops the writing midway. The hard
    // limit stays as it was, since an ordinary process could not raise it again.
    const rlimit small = {50, before.rlim_max};
    // Passing the file size limit sends SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead, so this must come before the limit is set.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // Undoes both when the block ends, the limit first, so that the default action is not back
    // while the limit still applies.
    const ScopeExit restore([&] {
      setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, handler);
    });
    EXPECT_THAT([&] { tables.MakeDestinationsDurable(); }, ThrowsNumber(kDiskFull));
    EXPECT_THAT([&] { table.Close(); }, ThrowsNumber(kDiskFull));
  }
  // The retry writes the lines that are still waiting. The file must then hold them once and
  // whole, whatever part had reached the disk before.
  EXPECT_TRUE(tables.MakeDestinationsDurable());
  EXPECT_EQ(home.Read("a.txt"), "\"A\"\r\n\"" + std::string(100, 'x') + "\"\r\n");
}

TEST_F(TextTableTest, AsksBeforeItMakesADirectory) {
  test::RunStage::Of(services).gInTransfer = true;
  row = setup.AddDestination(TextTable(home / "new/a.txt"), {{"a"}});
  // Without a yes the table is not opened, and the directory must not have been made along the
  // way.
  EXPECT_EQ(tables.qvOpenTable(row.table_id), nullptr);
  EXPECT_FALSE(IsDirectory(home / "new"));

  user.answers = {Answer::kYes};
  Open(row).Close();
  // A destination closed without a record still holds its line of names.
  EXPECT_EQ(home.Read("new/a.txt"), "\"A\"\r\n");
  EXPECT_EQ(TextIni(row.location()).Columns().size(), 1);

  // A directory standing where the file should be cannot be opened as one. This is shown to the
  // user and gives a null table instead of an exception.
  std::filesystem::create_directory(home / "b.txt");
  row = setup.AddDestination(TextTable(home / "b.txt"), {{"a"}});
  EXPECT_EQ(tables.qvOpenTable(row.table_id), nullptr);
  EXPECT_THAT(user.shown.back(), HasSubstr("b.txt\rFile/Path access error."));
}

TEST_F(TextTableTest, DescribesItselfInTextIniOnce) {
  row.date_format = "mm-dd-yyyy";
  // The delimiter takes the place of the dashes in the date format, so the description says
  // mm/dd/yyyy.
  row.date_delimiter = "/";
  Writer({{"Due Date(1)"},
          {.Name = "Sum", .Type = kCurrency, .Size = 9, .Decimals = 2},
          {.Name = "Id", .Type = kCounter},
          {.Name = "Born", .Type = kDate},
          {.Name = "Notes", .Type = kMemo, .StartPos = 12}});
  const std::string section =
      "[a.txt]\r\nColNameHeader=True\r\nFormat=COMMADELIMITED\r\nSurroundChar=\"\r\n"
      "Col1=\"Due Date(1)\" Char Width 255\r\nCol2=\"Sum\" Numeric Width 9.2\r\n"
      "Col3=\"Id\" Numeric Width 13\r\nCol4=\"Born\" Date(mm/dd/yyyy) width 10\r\n"
      "Col5=\"Notes\" Char Width 64000 Start 12\r\n";
  EXPECT_EQ(home.Read("TEXT.INI"), section);
  // Column lines are put into capitals when they are read, so the format and the names come back
  // that way.
  EXPECT_EQ(TextIni(row.location()).DateFormat(), "MM/DD/YYYY");
  // The description knows fewer types than the fields had: currency and counter come back as
  // double, memo as text.
  EXPECT_EQ(TextIni(row.location()).Columns(),
            FieldHeader({{"DUE DATE(1)", "DUE DATE(1)", kText, 255},
                         {"SUM", "SUM", kDouble, 9, 2},
                         {"ID", "ID", kDouble, 13},
                         {"BORN", "BORN", kDate, 10},
                         {"NOTES", "NOTES", kText, 64000, 0, 12}}));

  row.ascii_format = "Tab Delimited";
  // A section that already has columns is left alone, even though the format of the row has
  // changed.
  TextINICheck(library, row);
  EXPECT_EQ(home.Read("TEXT.INI"), section);

  // Deleting the table also closes it and takes its section out of TEXT.INI, which held no other.
  EXPECT_TRUE(dvTableDelete(tables, row.location()));
  EXPECT_EQ(tables.FindOpen(row.table_id), nullptr);
  EXPECT_EQ(dvTableexists(tables, row.location()), Existence::kMissing);
  EXPECT_EQ(home.Read("TEXT.INI"), "");
}

// Each field stands where the description puts it, a number or a date after a gap too.
TEST_F(TextTableTest, DescribesAFixedLengthLineAsItIsWritten) {
  row.ascii_format = "Fixed Length";
  row.surround_char = "";
  row.first_row_fields = false;
  // The sum fills places 8 to 12, aligned to the right, and the date begins at 14. The date gets
  // the 10 characters its format needs, although its field says 8.
  AddRecord(Writer({{.Name = "code", .Size = 3, .StartPos = 1},
                    {.Name = "sum", .Type = kDouble, .Size = 5, .StartPos = 8},
                    {.Name = "due", .Type = kDate, .Size = 8, .StartPos = 14}}),
            {"abc", 12, "2026-01-15"});
  EXPECT_EQ(Written(), "abc       12 2026-01-15\r\n");
  EXPECT_THAT(home.Read("TEXT.INI"),
              HasSubstr("Col1=\"code\" Char Width 3 Start 1\r\n"
                        "Col2=\"sum\" Numeric Width 5 Start 8\r\n"
                        "Col3=\"due\" Date(yyyy-mm-dd) width 10 Start 14\r\n"));
  EXPECT_EQ(TextIni(row.location()).Columns().at(2).StartPos, 14);
}

}  // namespace
}  // namespace qv::test
