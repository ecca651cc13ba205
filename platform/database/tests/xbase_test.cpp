// dBASE and FoxPro tables and their indexes, checked by the readers of others.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/database/drivers/xbase/dbf_values.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/database/tests/table_directory.h"
#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/path.h"
#include "platform/system/text.h"
#include "tests/support/command.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr const char* kConnects[] = {"DBASE III;", "DBASE IV;", "FOXPRO 2.5;"};

// The type tells the dumper how to print the keys, as text or as numbers. Its output has one line
// per key, such as "A    3", with the record number last, and RecordsOf relies on that.
std::string Dump(const std::string& file, const std::string& tag,
                 const std::string& type = "char") {
  return OutputOf({"index_dump", "--type=" + type, "--tag=" + tag, file});
}

// The record numbers, which end the lines. The last pointer of an inner node has none.
std::vector<int> RecordsOf(const std::string& dump) {
  std::vector<int> records;
  for (const std::string& line : Split(dump, "\n")) {
    // Where a line has no space, rfind gives npos and npos + 1 is 0, so the whole line is parsed.
    // Record numbers start at 1, so skipping 0 loses no record.
    if (const int record = IntVal(line.substr(line.rfind(' ') + 1))) records.push_back(record);
  }
  return records;
}

// Sets the first field of the first record to the value it already has. The data stays the same,
// yet the write makes the driver bring the table's indexes up to date, so any change in an index
// file comes from the driver's own writing.
void RewriteFirstRecord(TableDirectory& tables, const std::string& name) {
  const auto table = tables->OpenTable(name);
  Change(*table, table->def().fields[0].name, Value(table->Get(0)));
}

TEST(XbaseTest, ReadsTheSamplesAsDbfreadDoes) {
  SKIP_WITHOUT_SAMPLES();
  struct Sample {
    const char* file;
    int live, deleted;
  };
  // Deleted records stay in the file until it is packed, so they are counted apart: people.dbf has
  // two live records and one marked as deleted.
  constexpr Sample kSamples[] = {{"dbase/dbase_83.dbf", 67, 0}, {"dbase/people.dbf", 2, 1},
                                 {"dbase/ndx-char.dbf", 28, 0}, {"dbase/ndx-num.dbf", 594, 0},
                                 {"dbase/TEST.DBF", 3, 0},      {"foxpro/EXAMPLE.DBF", 4, 0},
                                 {"foxpro/rooms.dbf", 42, 0},   {"foxpro/memotest.dbf", 2, 1}};
  Engine engine;
  for (const auto& [name, live, deleted] : kSamples) {
    SCOPED_TRACE(name);
    const Path file = (SamplesDir() / name).string();
    // The FoxPro samples are opened as dBASE III too, so what is read must not depend on the
    // format that the connect string names.
    const auto database = engine.OpenDatabase({file.Parent().text(), "DBASE III;"});
    const auto table = database->OpenTable(file.Stem());
    EXPECT_EQ(table->RecordCount(), live);
    EXPECT_EQ(table->DeletedCount(), deleted);
    EXPECT_EQ(ReadLikeDbfread(*table), ReadByDbfread(file.text()));
  }
  // That reader runs past the end of a dBASE IV memo, into what was there before it.
  const auto database = engine.OpenDatabase({SamplesDir() / "dbase", "DBASE IV;"});
  // These values are written out by hand, since the other reader cannot serve as the judge of this
  // table's memos.
  const std::vector<Record> records = AllRecords(*database->OpenTable("dbase_8b"));
  ASSERT_EQ(records.size(), 10);
  EXPECT_EQ(records[0],
            (Record{"One", 1, Date("1970-01-01"), true, 1.23456789012346, "First memo\r\n"}));
  EXPECT_EQ(records[7].back(), "Eigth memo");
}

TEST(XbaseTest, KeepsEveryDigitAndCharacterThatItWrites) {
  const Value null = Value::Null();
  // The values sit at the edges of their types. " Zoë €" fills all six places of its field and
  // begins with a space that must survive, 0.1 + 0.2 needs 17 digits to come back equal, and
  // 0.0001 is the smallest Currency step. The lowest Long is spelled as a difference because
  // 2147483648 is no int. A memo of 1500 characters does not fit in one block of 512 bytes.
  const std::vector<Record> records = {
      {" Zoë €", true, -2147483647 - 1, -123456789012.3456, 0.1 + 0.2, Date("0987-01-02"),
       "a\r\nü"},
      {"007", false, 0, 0.0001, -1.0 / 3e9, Date("2026-12-31"), std::string(1500, 'm')},
      {null, null, null, null, -std::numeric_limits<double>::max(), null, null},
      {"x", null, 1, 5, 123456789012345680.0, null, std::string(504, 'n')}};
  for (const char* connect : kConnects) {
    SCOPED_TRACE(connect);
    TableDirectory tables(connect);
    tables.Create({"ALL",
                   {{"Text", FieldType::kText, 6},
                    {"FLAG", FieldType::kYesNo},
                    {"COUNT", FieldType::kLong},
                    {"MONEY", FieldType::kCurrency},
                    {"REAL", FieldType::kDouble},
                    {"DAY", FieldType::kDate},
                    {"MEMO", FieldType::kMemo}}},
                  records);
    // The table was created as "ALL" and is opened as "all", so names must match in any case.
    EXPECT_EQ(tables.Records("all"), records);
    // Reading back by the same driver would not show an error made alike in writing and reading,
    // so another reader must agree.
    EXPECT_EQ(ReadLikeDbfread(*tables->OpenTable("all")), ReadByDbfread(tables / "ALL.DBF"));
    EXPECT_FALSE(tables->OpenTable("all")->CanHold("Ж"));
  }
}

TEST(XbaseTest, RefusesWhatTheFormatCannotHold) {
  TableDirectory tables("DBASE III;");
  std::vector<FieldDef> wide;
  // Each field alone is narrow enough. It is the sum that is refused: 16 fields of 254 bytes make
  // 4064 bytes, and the deletion mark comes on top.
  for (int i = 0; i < 16; ++i) wide.push_back({fmt::format("F{}", i), FieldType::kText, 254});
  EXPECT_EQ(ErrorOf([&] { tables.Create({"T", wide}); }), kRecordTooWide);
  // A field descriptor has 11 bytes for the name with its closing zero, so ten characters fit and
  // these eleven do not.
  EXPECT_EQ(ErrorOf([&] { tables.Create({"T", {{"ELEVEN_LONG"}}}); }), kInvalidName);
  EXPECT_EQ(ErrorOf([&] { tables.Create({"T", {{"A B"}}}); }), kInvalidName);

  tables.Create({"T", {{"PRICE", FieldType::kInteger}, {"NOTE", FieldType::kMemo}}});
  // The file header takes 32 bytes and the first field's descriptor follows. Its byte 17, at 32 +
  // 17 = 49, holds the number of decimals.
  tables.Patch("T.DBF", 49, "\2");  // six places, of which two are now decimals
  const auto table = tables->OpenTable("T");
  // Two decimals and the point leave three of the six places for the sign and whole digits.
  // 1000.00 and -100.00 both need seven places, and 999.996 fits only until it is rounded, when it
  // becomes 1000.00.
  for (const double misfit : {1000.0, 999.996, -100.0}) {
    EXPECT_EQ(ErrorOf([&] { Add(*table, {misfit}); }), kOverflow) << misfit;
  }
  // The byte 1A ends a memo in this format, so a text that holds one would be read back short.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {1, "cut\x1A here"}); }), kTypeMismatch);
  // The double nearest to 2.675 lies slightly below it, and rounding its exact value would give
  // 2.67. The expected 2.68 shows that the shortest decimal digits are rounded instead. As it is
  // also the only value found, the refused records above left nothing behind.
  Add(*table, {2.675});
  EXPECT_EQ(Walk(*tables->OpenTable("T")), "2.68");
}

// A number is encoded when it is set, to learn whether it fits, and again only when it is not the
// one last checked.
TEST(XbaseTest, WritesTheNumbersLastSetAndNoneThatFailedToFit) {
  TableDirectory tables("DBASE IV;");
  tables.Create({"T", {{"PRICE", FieldType::kInteger}, {"COUNT", FieldType::kInteger}}});
  tables.Patch("T.DBF", 49, "\2");  // six places, of which two are now decimals
  const auto table = tables->OpenTable("T");
  table->AddNew();
  table->Set(0, 2.5);
  table->Set(1, 3);
  table->Set(1, 4);
  // 1000.00 needs seven places and is refused. It is now the number last checked, though not the
  // one the record holds, so Update must still write 2.50 for the price and 4 for the count.
  EXPECT_EQ(ErrorOf([&] { table->Set(0, 1000.0); }), kOverflow);
  table->Update();
  table->AddNew();
  // The price is not set in this record and must come out as null, without the digits of the
  // record before. The count has no decimals, so 2.5 is rounded to 3.
  table->Set(1, 2.5);
  table->Update();
  EXPECT_EQ(Walk(*tables->OpenTable("T"), 0), "2.5 -");
  EXPECT_EQ(Walk(*tables->OpenTable("T"), 1), "4 3");
}

// A whole number takes a shorter way to its digits than others do, and must reach the same bytes.
TEST(XbaseTest, WritesAWholeNumberAsTheFixedTextOfItsDecimals) {
  // Chosen around the places where a shorter way could go wrong: the negative zero, 2^53, from
  // which a double no longer holds every whole number, 2^63, which is too large for a signed
  // 64-bit integer, and fractions that must not be taken for whole numbers.
  std::vector<double> numbers = {
      0.0,    -0.0, 1.0,    -1.0,    1e15,  -1e15, 1e16, 0x1p50, 0x1p53 - 1, -(0x1p53 - 1),
      0x1p53, 1e17, 0x1p63, -0x1p63, 1e300, 0.5,   -0.5, 2.5,    1e-300,     123456789.0};
  // The fixed seed gives the same numbers in each run, so a failure can be repeated.
  std::mt19937_64 random(11);
  for (int i = 0; i < 5'000; ++i) {
    const int digits = static_cast<int>(random() % 19);
    // The shift leaves 53 random bits, and ldexp turns them into a fraction from 0 up to but not
    // including 1. Times 10^digits and truncated, this gives a whole number of at most that many
    // digits: with digits = 3, 0.4567 becomes 456. Drawing the exponent first spreads the numbers
    // over all lengths.
    const double number =
        std::trunc(std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, digits));
    numbers.push_back(random() % 2 == 0 ? number : -number);
  }
  for (const int width : {1, 5, 11, 20}) {
    for (const int decimals : {0, 1, 2, 4}) {
      const xbase::DbfField field{.name = "N", .type = 'N', .width = width, .decimals = decimals};
      for (const double number : numbers) {
        std::string fixed;
        AppendFixed(fixed, number, decimals);
        // A number stands at the right of its field, filled up with spaces: 1 in five places with
        // one decimal is "  1.0". The length is compared first, because the unsigned difference
        // would wrap round for a text that is too long.
        const std::string expected =
            std::ssize(fixed) > width ? "overflow" : std::string(width - fixed.size(), ' ') + fixed;
        std::string bytes;
        const int error = ErrorOf(
            [&] { xbase::EncodeValue(field, CodePage::Windows1252(), Value(number), bytes); });
        // Only an overflow replaces the bytes. After any other error the bytes themselves are
        // compared and would not match.
        ASSERT_EQ(error == kOverflow ? "overflow" : bytes, expected)
            << fmt::format("{:.17g} in {} places with {} decimals", number, width, decimals);
      }
    }
  }
}

// One value that is no value of its field's type is no damage to the rest of the table: it reads
// as null, and the cursor names it so that a run can log it. A query that would have to judge it
// cannot, and stops there.
TEST(XbaseTest, AValueThatCannotBeReadIsNullAndNamed) {
  for (const char* connect : kConnects) {
    SCOPED_TRACE(connect);
    TableDirectory tables(connect);
    tables.Create({"T",
                   {{"NAME", FieldType::kText, 4},
                    {"N", FieldType::kDouble},
                    {"DAY", FieldType::kDate},
                    {"FLAG", FieldType::kYesNo}}},
                  {{"a", 1, Date("2026-01-02"), true},
                   {"b", 2, Date("2026-01-02"), true},
                   {"c", 3, Date("2026-01-02"), true}});
    // The header of 32 bytes, four descriptors of 32 and the byte that ends them put the first
    // record at 161. Each record has a deletion mark and then its fields, 38 bytes in all. A
    // change to the fields above must be carried over to both sums and to the offsets below.
    constexpr size_t kFirstRecord = 5 * 32 + 1, kRecordSize = 1 + 4 + 24 + 8 + 1;
    // In the second record, the mark and the name take 5 bytes before the number. The text is
    // padded to the full 24 places, so that no digit of the old number remains.
    tables.Patch("T.DBF", kFirstRecord + kRecordSize + 5, fmt::format("{:>24}", "0   ."));
    // In the third record, the date starts after 1 + 4 + 24 = 29 bytes, and the flag eight bytes
    // later, at 37.
    tables.Patch("T.DBF", kFirstRecord + 2 * kRecordSize + 29, "2026ab01");
    tables.Patch("T.DBF", kFirstRecord + 2 * kRecordSize + 37, "X");

    const Value null = Value::Null();
    EXPECT_EQ(tables.Records("T"), (std::vector<Record>{{"a", 1, Date("2026-01-02"), true},
                                                        {"b", null, Date("2026-01-02"), true},
                                                        {"c", 3, null, null}}));
    const auto table = tables->OpenTable("T");
    EXPECT_TRUE(table->unread().empty());
    table->MoveNext();
    ASSERT_EQ(table->unread().size(), 1);
    EXPECT_EQ(table->unread()[0].field, 1);
    // The bytes are given without the padding around them.
    EXPECT_EQ(table->unread()[0].bytes, "0   .");
    table->MoveNext();
    // The list belongs to the current record: two fields of the third record cannot be read, and
    // the one of the second is no longer counted.
    EXPECT_EQ(table->unread().size(), 2);
    // The condition looks at NAME alone, so the query can run, and the number it selects from the
    // second record is null.
    const auto selected = tables->OpenRecordset({"select N from T where NAME <> 'a'"});
    EXPECT_EQ(selected->unread().size(), 1);
    EXPECT_EQ(Walk(*selected), "- 3");
    // Here the condition must compare the unreadable number, and leaving the record out silently
    // would make the result wrong.
    EXPECT_EQ(ErrorOf([&] { Walk(*tables.database, {"select NAME from T where N > 0"}); }),
              kCorrupted);
  }
}

// Other programs write the binary types of Visual FoxPro into tables of any version. They are read
// by their types, and such a table is not written, since its binary fields could not be.
TEST(XbaseTest, ReadsTheTypesOfVisualFoxProInATableOfAnyVersion) {
  for (const char* connect : kConnects) {
    SCOPED_TRACE(connect);
    TableDirectory tables(connect);
    tables.Create({"T",
                   {{"I", FieldType::kText, 4},
                    {"B", FieldType::kText, 8},
                    {"T", FieldType::kText, 8},
                    {"Y", FieldType::kText, 8}}},
                  {{"x"}});
    constexpr size_t kFirstRecord = 5 * 32 + 1;
    std::string record;
    AppendLe<int32_t>(record, -7);
    AppendLe<double>(record, 2.5);
    AppendLe<int32_t>(record, 2'451'545);  // the Julian day of 1 January 2000
    // The time of day in milliseconds, so 3,600,000 is one hour past midnight.
    AppendLe<int32_t>(record, 3'600'000);
    // Currency is a whole number of ten-thousandths, so 123,456 stands for 12.3456.
    AppendLe<int64_t>(record, 123'456);
    const std::string types = "IBTY";
    for (size_t field = 0; field < types.size(); ++field) {
      // Descriptors start at 32, 64, 96 and 128, and the type follows the 11 bytes of the name.
      tables.Patch("T.DBF", 32 * (field + 1) + 11, types.substr(field, 1));  // the type of each
    }
    // One byte further, to leave the deletion mark as it is.
    tables.Patch("T.DBF", kFirstRecord + 1, record);

    EXPECT_EQ(tables.Records("T"),
              (std::vector<Record>{{-7, 2.5, Date("2000-01-01 01:00"), 12.3456}}));
    const auto table = tables->OpenTable("T");
    EXPECT_EQ(ErrorOf([&] { Add(*table, {1}); }), kReadOnly);
  }

  // Its fields of variable length are not read, and that is no damage.
  TableDirectory fox("FOXPRO 2.5;");
  fox.Create({"V", {{"NAME", FieldType::kText, 4}}});
  // The first byte of the file tells its version, and 30 is that of Visual FoxPro.
  fox.Patch("V.DBF", 0, "\x30");
  fox.Patch("V.DBF", 32 + 11, "V");
  // The error must say that the format is not supported, not that the table is corrupted.
  EXPECT_EQ(ErrorOf([&] { fox.Records("V"); }), kUnexpectedFormat);
  EXPECT_THAT(ErrorTextOf([&] { fox.Records("V"); }), HasSubstr("'NAME' is of a type"));
}

// So that the run can log a number that the field rounds.
TEST(XbaseTest, SaysToHowManyDecimalsAFieldRounds) {
  TableDirectory tables("DBASE IV;");
  tables.Create({"T",
                 {{"PRICE", FieldType::kInteger},
                  {"COUNT", FieldType::kInteger},
                  {"AMOUNT", FieldType::kDouble},
                  {"NAME", FieldType::kText, 3}}});
  tables.Patch("T.DBF", 49, "\2");
  const auto table = tables->OpenTable("T");
  EXPECT_EQ(table->FixedDecimals(0), 2);
  // Zero is an answer of its own: the field rounds to whole numbers, while nullopt means that it
  // rounds to no fixed place.
  EXPECT_EQ(table->FixedDecimals(1), 0);
  EXPECT_EQ(table->FixedDecimals(2), std::nullopt);  // it keeps every digit of a Double
  EXPECT_EQ(table->FixedDecimals(3), std::nullopt);
}

TEST(XbaseTest, UsesTheCodePageThatTheFileNames) {
  TableDirectory tables("FOXPRO 2.5;");
  tables.Create({"T", {{"NAME", FieldType::kText, 3}}});
  // Byte 29 of the header names the code page, here a Cyrillic one. The three letters fit the
  // field of three bytes only if each is written as one byte.
  tables.Patch("T.DBF", 29, "\x65");
  Add(*tables.database, "T", {{"Жук"}});
  EXPECT_EQ(ReadByDbfread(tables / "T.DBF"), "Жук|\n");
  EXPECT_EQ(Walk(*tables->OpenTable("T")), "Жук");
}

TEST(XbaseTest, RebuildsTheSampleIndexesAsTheyWere) {
  SKIP_WITHOUT_SAMPLES();
  struct Index {
    const char *file, *tag, *type = "char";
  };
  constexpr Index kIndexes[] = {{"ndx-char.ndx", "x"},
                                {"ndx-num.ndx", "x"},
                                {"TEST.MDX", "TEST1"},
                                {"EXAMPLE.CDX", "NAME"},
                                {"EXAMPLE.CDX", "CLASS_LIST", "num"},
                                {"rooms.cdx", "AUDIO"},
                                {"rooms.cdx", "FACILITY"},
                                {"rooms.cdx", "ROOMNAME"}};
  // Two copies of the same samples: one stays as its makers wrote it, and the other is written to.
  TableDirectory before("DBASE IV;");
  TableDirectory after("DBASE IV;");
  for (const char* kind : {"dbase", "foxpro"}) {
    before.CopySamples(kind);
    after.CopySamples(kind);
  }
  for (const char* table : {"ndx-char", "ndx-num", "TEST", "EXAMPLE", "rooms"}) {
    RewriteFirstRecord(after, table);
  }
  for (const auto& [file, tag, type] : kIndexes) {
    // The bytes must differ, or the index was never rewritten and the comparison of the records
    // below would prove nothing.
    EXPECT_NE(after.folder.Read(file), before.folder.Read(file)) << file;
    EXPECT_EQ(RecordsOf(Dump(after / file, tag, type)), RecordsOf(Dump(before / file, tag, type)))
        << file << " " << tag;
  }
  // 10, 15 and 20 in dBASE's decimal digits, which the other reader does not decode.
  EXPECT_THAT(Dump(after / "TEST.MDX", "TEST2"),
              AllOf(HasSubstr("\x36\x05\x10"), HasSubstr("\x36\x09\x15")));
}

TEST(XbaseTest, LooksUpThroughListedIndexesAndTheirFilters) {
  SKIP_WITHOUT_SAMPLES();
  TableDirectory tables("DBASE III;");
  tables.CopySamples("dbase");
  tables.CopySamples("foxpro");
  // An NDX file does not belong to a table merely by lying beside it with the same name. The INF
  // file has to list it.
  EXPECT_THAT(tables->Describe("ndx-num").indexes, ElementsAre());
  tables.folder.Write("NDX-NUM.inf", "[DBASE III]\r\nNDX1=NDX-NUM\r\n");
  EXPECT_THAT(tables->Describe("ndx-num").indexes, ElementsAre(IndexDef{"NDX-NUM", {{"FIELD1"}}}));

  const auto pupils = tables->OpenTable("example");
  pupils->SetIndex("name");
  ASSERT_TRUE(Seek(*pupils, {"JONES", "fred"}));
  // Walk goes on from the record that Seek found, so only the pupils from Fred onwards appear.
  // After the next SetIndex it starts at the front of the new order and shows all four.
  EXPECT_EQ(Walk(*pupils), "Fred Larry");
  pupils->SetIndex("class_list");
  EXPECT_EQ(Walk(*pupils), "Mary Fred Sara Larry");

  const auto rooms = tables->OpenTable("rooms");
  // A seek looks only in the chosen index, so a key that the filter keeps out of FILM is not found
  // there.
  rooms->SetIndex("FILM");
  EXPECT_TRUE(Seek(*rooms, {"Celco"}));
  EXPECT_FALSE(Seek(*rooms, {"AVID"}));
}

TEST(XbaseTest, WritesDeepTreesInEveryIndexFormat) {
  constexpr int kCount = 3001;
  std::vector<Record> records;
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i) {
    // 3001 is prime, so the product runs through each rank from 0 to 3000 exactly once, in a
    // scattered order. Record 2, with i = 1, gets rank 1237.
    const int rank = i * 1237 % kCount;
    // The four digits in front make the text sort by rank, whatever the length of the rest, which
    // varies from 1 to 30 characters. The number and the date rise with the rank too, so one
    // expected order serves all three indexes. The numbers run from below zero to above it, which
    // tests the order of negative keys.
    records.push_back({fmt::format("{:04}{:>{}}", rank, 'k', 1 + i % 30), rank - 1000.5,
                       *DateTime::FromSerial(30000 + rank)});
    order[rank] = i + 1;
  }
  const TableDef def{
      "T",
      {{"NAME", FieldType::kText, 40}, {"N", FieldType::kDouble}, {"D", FieldType::kDate}},
      {{"BYNAME", {{"NAME"}}}, {"BYN", {{"N"}}}, {"BOTH", {{"D"}, {"NAME"}}}}};
  // dBASE III keeps each index in a file of its own, named after it, while the other two keep all
  // indexes of a table in one file.
  const std::pair<const char*, const char*> formats[] = {
      {"DBASE III;", "{}.NDX"}, {"DBASE IV;", "T.MDX"}, {"FOXPRO 2.5;", "T.CDX"}};
  for (const auto& [connect, file] : formats) {
    TableDirectory tables(connect);
    tables.Create(def, records);
    EXPECT_EQ(tables->Describe("T").indexes.size(), 3);
    for (const std::string tag : {"BYNAME", "BOTH", "BYN"}) {
      // This compares pointers, not text, which works because file was taken from this same array.
      if (tag == "BYN" && file == formats[1].second) continue;  // its keys are not text
      const std::string dump =
          Dump(tables / ReplaceAll(file, "{}", tag), tag, tag == "BYN" ? "num" : "char");
      EXPECT_EQ(RecordsOf(dump), order) << connect << tag;
    }
  }
}

TEST(XbaseTest, KeepsAnIdxFileOfAnotherProgramThroughWritesAndReplacement) {
  TableDirectory tables("FOXPRO 2.5;");
  tables.Create({"T", {{"NAME", FieldType::kText, 4}}}, {{"b"}});
  // The index is made by another program, so the driver has to work with a header that it did not
  // write.
  OutputOf({"perl", "-MXBase", "-MXBase::Index", "-e",
            "XBase::idx->create(XBase->new($ARGV[0]), $ARGV[1], 'NAME')", tables / "T.DBF",
            tables / "NAMES.IDX"});
  // The key expression in the header now has a shortened function name and the table's name in
  // front of the field. The key already stored is still a small "b", so the capital B expected
  // below shows that all keys are built anew by this expression.
  tables.Patch("NAMES.IDX", 16, "uppe(t->name)");
  tables.folder.Write("T.INF", "[FOXPRO 2.5]\nIDX1=NAMES\n");

  Add(*tables.database, "T", {{"c"}, {"a"}});
  EXPECT_EQ(Dump(tables / "NAMES.IDX", "x"), "A    3\nB    1\nC    2\n");
  // Creating the table again from its own description must keep the IDX file and its expression:
  // the new keys are capitals again, and y, the second record, comes first.
  tables.Create(tables->Describe("T"), {{"z"}, {"y"}});
  EXPECT_EQ(Dump(tables / "NAMES.IDX", "x"), "Y    2\nZ    1\n");
}

TEST(XbaseTest, RefusesToWriteUnderAnIndexThatItCannotRebuild) {
  TableDirectory tables("DBASE III;");
  tables.Create({"T", {{"NAME", FieldType::kText, 4}}, {{"NAMES", {{"NAME"}}}}}, {{"a"}});
  // The key expression of an NDX file starts at byte 24. The driver cannot compute this function,
  // though the keys already stored remain readable.
  tables.Patch("NAMES.NDX", 24, "SOUNDEX(NAME)");
  const auto files = tables.Files();
  const auto table = tables->OpenTable("T");
  table->SetIndex("NAMES");
  // Seeking needs only the stored keys, so the index still serves reading.
  EXPECT_TRUE(Seek(*table, {"A"}));
  EXPECT_THAT(ErrorTextOf([&] { table->Delete(); }),
              AllOf(HasSubstr("NAMES.NDX"), HasSubstr("SOUNDEX")));
  // The refusal must come before anything is written, or the table and its index would no longer
  // agree.
  EXPECT_EQ(tables.Files(), files);
}

}  // namespace
}  // namespace qv::db
