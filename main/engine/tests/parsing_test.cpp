// The parsers, which need no run.

#include <gmock/gmock.h>

#include <random>
#include <string>
#include <vector>

#include "main/engine/address_parser.h"
#include "main/engine/date_convert.h"
#include "main/engine/evaluator.h"
#include "main/engine/name_parser.h"
#include "main/engine/value_formats.h"
#include "main/engine/value_type.h"
#include "main/library/field_expression.h"
#include "platform/system/error.h"
#include "platform/system/number.h"

namespace qv {
namespace {

using TextPair = std::pair<const char*, const char*>;

// Shared by the name and address tests. The entries have no points, and the texts below differ
// from them in case, so "mr. and mrs." has to match "Mr and Mrs" and "van" has to match "VAN".
const LookupLists kLists = {.gStateList = {{"MA", "Massachusetts"}, {"TX", "Texas"}},
                            .gNamePrefixes = {"Mr", "Dr", "Mr and Mrs"},
                            .gNameSuffixes = {"Jr", "III"},
                            .gLastNamePrefixes = {"VAN", "ST"}};

// A last-name prefix starts the last name except where it is the first word of the name itself:
// "Van Morrison" has the first name Van, but behind a title, "Dr. van Helsing" has none. A single
// name is the first name, and a title alone stays a prefix.
TEST(ParseName, FindsEachPart) {
  for (const auto& [text, parts] : std::vector<TextPair>{
           {"Mr. John Q Smith Jr.", "Mr.|John|Q|Smith|Jr"},
           {"mr. and mrs. John Smith", "mr. and mrs.|John||Smith|"},
           {"Ludwig van Beethoven", "|Ludwig||van Beethoven|"},
           {"Jill A St. John, III", "|Jill|A|St. John|III"},
           {"Van Morrison", "|Van||Morrison|"},
           {"Dr. van Helsing", "Dr.|||van Helsing|"},
           {"Smith,Jr", "|Smith|||Jr"},
           {"  Ann   Lee ", "|Ann||Lee|"},
           {"Dr", "Dr||||"},
           {"", "||||"},
       }) {
    const PersonName name = ParseName(text, kLists);
    // Two bars in a row show an empty part, so a part that lands in its neighbour's place is seen.
    EXPECT_EQ(Join({name.prefix, name.first, name.middle, name.last, name.suffix}, "|"), parts);
  }
  // With empty lists there is no title to recognise, so "Mr." is taken as the first name.
  EXPECT_EQ(ParseName("Mr. John Smith", {}).first, "Mr.");
}

// The state fixes the rest: the words before it on its line are the city, what follows is the zip,
// and another line is the street. "1 Texas Ave" above "Salem ma" shows that a state's name in the
// street does not count when one stands in the last line. Without a state, just the first line is
// used, as the street. The state is kept as written beside its code.
TEST(ParseAddress, FindsEachPartAroundTheState) {
  for (const auto& [text, parts] : std::vector<TextPair>{
           {"12 Main St\r\nBoston,MA 02110", "12 Main St|Boston|MA|MA|02110"},
           {"San Antonio, texas 78205,\n9 Elm Rd", "9 Elm Rd|San Antonio|texas|TX|78205"},
           {"1 Texas Ave\r\nSalem ma", "1 Texas Ave|Salem|ma|MA|"},
           {" 5 High St \r\nLondon", "5 High St||||"},
           {"", "||||"},
       }) {
    const Address a = ParseAddress(text, kLists);
    EXPECT_EQ(Join({a.street, a.city, a.state, a.state_code, a.zip}, "|"), parts);
  }
  // Too many lines or too many words throw an Error; the address is not cut to what fits.
  EXPECT_THROW(ParseAddress("1\n2\n3\n4\n5\n6\n7", kLists), Error);
  EXPECT_THROW(ParseAddress("1 2 3 4 5 6 7 8 9 10 11 12", kLists), Error);
}

TEST(DateConvert, ReadsEveryOrderAndRefusesWhatIsNoDate) {
  // A layout gives the order, the delimiter and whether the year has four digits. Without a
  // delimiter the text is cut by length: 310512 as DYM is day 31, year 05, month 12. Two-digit
  // years lie in the 1900s, so 00 is 1900. Eight digits where the layout has six are no date, nor
  // is a text without its year.
  const struct {
    const char* text;
    DateLayout layout;
    const char* date;
  } kCases[] = {
      {"19991231", {"YMD", "", true}, "1999-12-31"},
      {"12311999", {"MDY", "", true}, "1999-12-31"},
      {"12202631", {"MYD", "", true}, "2026-12-31"},
      {"310512", {"DYM", "", false}, "1905-12-31"},
      {"99/31/12", {"YDM", "/", false}, "1999-12-31"},
      {"4-Jul-2026 13:05:09", {"DMY", "-", true}, "2026-07-04 13:05:09"},
      {"1.2.00", {"DMY", ".", false}, "1900-02-01"},
      {"13/01/99", {"MDY", "/", false}, "none"},
      {"30.02.1999", {"DMY", ".", true}, "none"},
      {"1/2", {"MDY", "/", false}, "none"},
      {"12311999", {"MDY", "", false}, "none"},
  };
  for (const auto& [text, layout, expected] : kCases) {
    const std::optional<DateTime> date = DateConvert(text, layout);
    EXPECT_EQ(date ? IsoText(*date) : "none", expected) << text;
  }
}

TEST(TextToNumber, TakesTheDigitsOutOfAnyText) {
  // Signs and points that make no sense are dropped, as in 12-34 and the second point of $-.5.1,
  // but an exponent is understood. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a
  // whole number must stay an integer.
  for (const auto& [text, number] :
       std::vector<TextPair>{{"$1,234.50", "1234.5"},
                             {"12-34", "1234"},
                             {"$-.5.1", "-0.51"},
                             {"1.5E+3", "1500"},
                             {"1e-400", "0"},
                             {"9007199254740993", "9007199254740993"}}) {
    Value value = text;
    EXPECT_TRUE(TextToNumber(value) && value.IsNumber()) << text;
    EXPECT_EQ(value.ToText(), number);
  }
  Value words = "n/a -.";
  EXPECT_FALSE(TextToNumber(words));
}

// A plain number, by far the commonest, is read the short way, which must give the number that
// reading the whole text as a number gives: an integer where it is whole.
TEST(TextToNumber, ReadsAPlainNumberAsTheGeneralReadingDoes) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937_64 random(9);
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    ".5",
                                    "-.5",
                                    "5.",
                                    "1.2.3",
                                    "--1",
                                    "+1",
                                    "1e5",
                                    " 1",
                                    "1 ",
                                    "12-",
                                    "-",
                                    ".",
                                    "999999999999999",
                                    "9999999999999999",
                                    "0.000000000000001",
                                    "123456789012345.",
                                    "-12345678901234.5",
                                    "00012",
                                    "1,5"};
  const std::string_view characters = "0123456789.-";
  for (int i = 0; i < 100'000; ++i) {
    // One to 17 characters, to reach beyond the 15 digits that a double surely keeps.
    std::string text(1 + random() % 17, '0');
    // A third of the texts mix in points and minuses, most of them malformed; the others are
    // digits, and half of those get one point. It goes in before an existing digit, so a point at
    // the end, as in "5.", has to come from the list above.
    for (char& c : text) c = characters[random() % (i % 3 == 0 ? characters.size() : 10)];
    if (i % 3 == 1) text.insert(random() % text.size(), 1, '.');
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    Value read = text;
    Value general = text;
    // The integer is tried first, because ParseNumber would read 12 as well and make it a real.
    if (const std::optional<int64_t> whole = ParseInteger(text)) {
      general.SetInteger(*whole);
    } else if (const std::optional<double> real = ParseNumber(text)) {
      general.SetReal(*real);
    }
    if (!general.IsNumber()) continue;  // the digits are then taken out of the text
    ASSERT_TRUE(TextToNumber(read)) << text;
    // Compared apart from the value, so that a whole number that came back as a real is caught.
    ASSERT_EQ(read.kind(), general.kind()) << text;
    ASSERT_EQ(read, general) << text;
  }
}

// A plain number is read the short way only where it means that number: not where it is a Yes or a
// No, nor where it is the text of a date.
TEST(ConvertForField, AYesNoOrADateIsNoPlainNumber) {
  using db::FieldType;
  // Yes is -1, so the digit 1 must become -1 both into and out of a Yes/No field. 7/4/1996 turns
  // into the number 19960704, yet the text 19960704 in a date field is no date and stays, however
  // much it looks like that number.
  const struct {
    FieldType from, to;
    const char* text;
    const char* value;  // "none" where the text stays
  } cases[] = {
      {FieldType::kText, FieldType::kYesNo, "1", "-1"},
      {FieldType::kYesNo, FieldType::kLong, "1", "-1"},
      {FieldType::kYesNo, FieldType::kLong, "0", "0"},
      {FieldType::kLong, FieldType::kDouble, "12.50", "12.5"},
      {FieldType::kText, FieldType::kLong, "007", "7"},
      {FieldType::kDate, FieldType::kLong, "7/4/1996", "19960704"},
      {FieldType::kDate, FieldType::kLong, "19960704", "none"},
  };
  for (const auto& [from, to, text, expected] : cases) {
    Value value = text;
    const bool converted = ConvertForField(value, ValueType(from), to);
    EXPECT_EQ(converted ? value.ToText() : "none", expected) << text;
  }
}

// The reading thread converts a text file's numbers and dates ahead of their records by the short
// way; whatever it gives must be what the record loop's own conversion would have made.
TEST(ConvertPlainForField, GivesWhatConvertForFieldGives) {
  using db::FieldType;
  TableDescription file;
  file.Connect = "EXT;TEXT";
  // The position counts: the loop below appends the text file formats from index 5 on, and the end
  // of the test uses froms[5] for yyyy-mm-dd.
  std::vector<ValueType> froms = {ValueType(FieldType::kText), ValueType(FieldType::kLong),
                                  ValueType(FieldType::kYesNo), ValueType(FieldType::kDate),
                                  ValueType(FieldType::kDouble, file)};
  for (const auto& [format, delimiter] : std::vector<TextPair>{
           {"yyyy-mm-dd", "-"}, {"mm/dd/yy", "/"}, {"dd.mm.yyyy hh:nn", "."}, {"", ""}}) {
    file.DateFormat = format;
    file.DateDelimiter = delimiter;
    froms.emplace_back(FieldType::kDate, file);
  }
  const FieldType tos[] = {FieldType::kLong,   FieldType::kInteger,  FieldType::kByte,
                           FieldType::kDouble, FieldType::kCurrency, FieldType::kYesNo,
                           FieldType::kDate,   FieldType::kCounter,  FieldType::kText};
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "007",
                                    "12.50",
                                    "-.5",
                                    "5.",
                                    "1e5",
                                    " 1",
                                    "1 ",
                                    "12-",
                                    "",
                                    " ",
                                    "yes",
                                    "1",
                                    "999999999999999",
                                    "9999999999999999",
                                    "1234567890123456789",
                                    "1,5",
                                    "1996-07-04",
                                    "1996-7-4",
                                    "1996-02-30",
                                    "07/04/96",
                                    "7/4/1996",
                                    "04.07.1996 10:30",
                                    "04.07.1996",
                                    "19960704",
                                    "1996-07-04 10:30:00",
                                    "0000-00-00",
                                    "9999-12-31",
                                    "é1"};
  std::mt19937_64 random(11);
  // Holds the marks of dates and times besides those of numbers. Even rounds draw from all of it,
  // odd rounds from the digits alone.
  const std::string_view characters = "0123456789.-/ :";
  for (int i = 0; i < 20'000; ++i) {
    std::string text(1 + random() % 12, '0');
    for (char& c : text) c = characters[random() % (i % 2 == 0 ? characters.size() : 10)];
    texts.push_back(text);
  }
  int taken = 0;
  for (const ValueType& from : froms) {
    for (const FieldType to : tos) {
      for (const std::string& text : texts) {
        Value plain;
        // The short way may decline any text, which is then left to the general conversion. What
        // it must not do is take one and differ.
        if (!ConvertPlainForField(text, from, to, plain)) continue;
        ++taken;
        Value general = text;
        // A text that the general conversion refuses has to be declined by the short way too, or
        // its loss would go unnoticed.
        ASSERT_TRUE(ConvertForField(general, from, to)) << text;
        ASSERT_EQ(plain.kind(), general.kind()) << text;
        ASSERT_EQ(plain, general) << text;
      }
    }
  }
  // The common cases are taken, which is what makes the short way worth having.
  EXPECT_GT(taken, 100'000);
  Value day;
  // Random texts rarely form a date, and numbers alone could reach the count above, so this makes
  // sure that a plain date is taken as well.
  EXPECT_TRUE(ConvertPlainForField("1996-07-04", froms[5], FieldType::kDate, day));
  EXPECT_EQ(day, Value(*DateTime::FromCivil({.year = 1996, .month = 7, .day = 4})));
}

TEST(AdvanceCounter, CarriesAndGrows) {
  // A digit stays a digit and a letter a letter while the carry moves left, past other characters:
  // A-99 becomes B-00. When the carry runs out of places, a 1 goes in before the first digit or
  // letter, so #ZZ gives #1AA, behind the sign.
  for (const auto& [before, after] : std::vector<TextPair>{
           {"0099", "0100"}, {"99", "100"}, {"A-99", "B-00"}, {"az", "ba"}, {"#ZZ", "#1AA"}}) {
    std::string counter = before;
    AdvanceCounter(counter);
    EXPECT_EQ(counter, after);
  }
}

TEST(ParseExpression, SplitsOnlyAtAPlusThatIsNotQuotedOrBracketed) {
  using Kind = ExpressionPart::Kind;
  // The plus and the bracket inside the quotes are plain text, and so is the plus inside [A+B],
  // which is one field's name. A number in braces is a reference by order, here 3; chr(9) in small
  // letters gives a tab, and a doubled quote gives one.
  EXPECT_EQ(ParseExpression(R"([{3}]+" + [{1}]" +chr(9)+[A+B]+"say ""+""")"),
            (std::vector<ExpressionPart>{{Kind::kReference, "", 3},
                                         {Kind::kLiteral, " + [{1}]"},
                                         {Kind::kLiteral, "\t"},
                                         {Kind::kField, "A+B"},
                                         {Kind::kLiteral, "say \"+\""}}));
}

TEST(Evaluator, AndBindsMoreTightlyThanOr) {
  // The numbers in an expression are indexes into these terms. 0|1&2 is true as 0|(1&2) but would
  // be false from left to right, and 1&2|0 would be false if Or were bound first. The brackets in
  // the third expression turn the result to false.
  const std::vector<bool> terms = {true, false, false};
  EXPECT_TRUE(Evaluator("0|1&2").Evaluate(terms));
  EXPECT_TRUE(Evaluator("1&2|0").Evaluate(terms));
  EXPECT_FALSE(Evaluator("((0 | 1)) & 2").Evaluate(terms));
  // The constructor itself has to refuse a bad expression, before any terms are given. The 100000
  // open brackets must end in an Error too and not in a stack overflow.
  for (const std::string& bad :
       std::vector<std::string>{"", "((0)", "0)", "0&", "0 1", std::string(100000, '(')}) {
    EXPECT_THROW(Evaluator{bad}, Error) << bad.substr(0, 9);
  }
}

}  // namespace
}  // namespace qv
