/*
 * Checks how numbers and dates are read and written, and how a Value converts and compares. Fixed
 * cases cover rounding, range limits and the accepted forms. The quick ways of writing are
 * compared with a slower one, std::to_chars or a second path of the library, over many random
 * inputs whose fixed seeds repeat the same sequence in each run with the same library. Functions
 * that append get a string already holding "<", so that overwriting what was there would show.
 */
#include "platform/system/value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include "platform/system/date_time.h"
#include "platform/system/error.h"
#include "platform/system/number.h"
#include "tests/support/errors.h"

namespace qv {
namespace {

TEST(Number, ParsesOnlyWholeNumbers) {
  EXPECT_EQ(ParseNumber(" +1.5e2 "), 150);
  EXPECT_EQ(ParseNumber("-.5"), -0.5);
  // 1e999 is well formed but beyond the range of a double, and it is refused rather than read as
  // infinity.
  for (const char* text : {"", "-", ".", "1,5", "1 2", "inf", "nan", "0x10", "+-1", "1e999"}) {
    EXPECT_EQ(ParseNumber(text), std::nullopt) << text;
  }
  // This is 2^53 + 1, which no double can hold, so reading it by way of a double would give a
  // neighbour.
  EXPECT_EQ(ParseInteger("9007199254740993"), 9007199254740993);
  EXPECT_EQ(ParseInteger("1.0"), std::nullopt);
  EXPECT_EQ(Val(" 12.5kg"), 12.5);
  // A value too large for 32 bits is held at the largest one instead of failing.
  EXPECT_EQ(IntVal("1e20"), 2147483647);
}

// The double nearest 2.675 lies slightly below it, so rounding its exact value would give 2.67.
// The expected 2.68 comes from rounding the decimal digits a reader sees, halves away from zero. A
// result that rounds to zero loses its minus sign.
TEST(Number, RoundsTheDigitsThatAreSeen) {
  const struct {
    double number;
    int decimals;
    const char* text;
  } cases[] = {{2.675, 2, "2.68"},  {-2.5, 0, "-3"}, {99.995, 2, "100.00"},
               {-0.004, 2, "0.00"}, {7, 3, "7.000"}, {1e-7, 7, "0.0000001"}};
  for (const auto& [number, decimals, text] : cases) EXPECT_EQ(FixedText(number, decimals), text);
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(NumberText(1e21), "1000000000000000000000");
  EXPECT_EQ(NumberText(-9007199254740991.0), "-9007199254740991");
  EXPECT_EQ(NumberText(0x1p53), "9007199254740992");
  EXPECT_EQ(NumberText(-12.5), "-12.5");
  EXPECT_EQ(ParseNumber(NumberText(-5e-324)), -5e-324);
  // A plain conversion of 0.1f to double would give about 0.10000000149.
  EXPECT_EQ(Widen(0.1f), 0.1);
}

// Numbers of a few decimals take a shorter way to their text, which must be the general one's.
TEST(Number, WritesTheShortestTextOfAnyNumber) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> digits(-99'999'999'999, 99'999'999'999);
  std::vector<double> numbers = {0.05,           -0.5,
                                 0.1 + 0.2,      1e-5,
                                 123456789.0001, 0x1p50 / 10 + 0.5,
                                 2.5e-324,       std::nextafter(0.3, 1.0)};
  for (int i = 0; i < 200'000; ++i) {
    numbers.push_back(static_cast<double>(digits(random)) / std::pow(10, i % 9));
    // The shift clears the sign and the top bit of the exponent, so these are finite numbers from
    // 0 to below 2, many of them extremely small.
    numbers.push_back(std::bit_cast<double>(random() >> 2));
  }
  for (const double number : numbers) {
    // Fixed notation writes out all leading zeros, so a tiny double needs well over 300
    // characters.
    char general[400];
    const std::string_view expected(
        general, std::to_chars(general, std::end(general), number, std::chars_format::fixed).ptr);
    ASSERT_EQ(NumberText(number), expected) << std::bit_cast<uint64_t>(number);
  }
}

TEST(Number, WritesEveryIntegerDigitForDigit) {
  std::mt19937_64 random(13);
  std::vector<int64_t> numbers = {
      0, 9, 10, 99, 100, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
  // The bound stops the loop before the multiplication can overflow: the last power used is 10^17.
  // The neighbours of each power are where the count of digits changes.
  for (int64_t power = 10; power < std::numeric_limits<int64_t>::max() / 10; power *= 10) {
    numbers.insert(numbers.end(), {power - 1, power, power + 1, -power, 1 - power});
  }
  // Shifting by 0 to 63 bits gives numbers of every length. Only an unshifted one can be negative.
  for (int i = 0; i < 100'000; ++i) numbers.push_back(static_cast<int64_t>(random() >> (i % 64)));
  for (const int64_t number : numbers) {
    char digits[24];
    const std::string_view expected(digits, std::to_chars(digits, std::end(digits), number).ptr);
    std::string text = "<";
    AppendInteger(text, number);
    ASSERT_EQ(text.substr(1), expected);
  }
}

// A number with no more decimals than a field has is written the short way, which must give the
// text, and the answer, that the way through the shortest text gives.
TEST(Number, WritesAFixedTextAsTheLongWayDoes) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int64_t> digits(-9'999'999'999'999, 9'999'999'999'999);
  std::vector<double> numbers = {0,
                                 -0.0,
                                 0.5,
                                 -0.5,
                                 2.675,
                                 0.125,
                                 1e-7,
                                 -1e-10,
                                 99.995,
                                 0.1 + 0.2,
                                 31.02,
                                 -31.02,
                                 1e15,
                                 0x1p50,
                                 0x1p50 - 1,
                                 -0x1p50 + 1,
                                 0x1p50 / 100,
                                 1e21,
                                 1.5e300,
                                 5e-324,
                                 123456.789,
                                 0.0049999999999999999};
  for (int i = 0; i < 100'000; ++i) {
    const double number = static_cast<double>(digits(random)) / std::pow(10, i % 11);
    // The neighbour towards zero usually needs many more digits than the number itself, which
    // brings in inputs that a short way for few decimals cannot simply take.
    numbers.insert(numbers.end(),
                   {number, std::nextafter(number, 0.0), std::bit_cast<double>(random() >> 2)});
  }
  for (const double number : numbers) {
    for (int decimals = -1; decimals <= 10; ++decimals) {
      std::string fast = "<", general = "<";
      const bool rounded = AppendFixed(fast, number, decimals);
      // The returned flag has to agree as well as the text, since a caller may act on either.
      ASSERT_EQ(rounded, AppendFixedByShortestText(general, number, decimals))
          << std::bit_cast<uint64_t>(number) << " " << decimals;
      ASSERT_EQ(fast, general) << std::bit_cast<uint64_t>(number) << " " << decimals;
    }
  }
}

TEST(Date, ReadsTheUsualFormsAndNoImpossibleOne) {
  // Numeric dates put the month first unless the year leads, and 96 is read as 1996. A time alone
  // falls on day zero, 1899-12-30. IsoText leaves out a time of midnight, hence the bare date for
  // 12:00AM.
  const std::pair<const char*, const char*> cases[] = {
      {"1996-07-04", "1996-07-04"},
      {"1996-07-04T13:05:00.25", "1996-07-04 13:05:00.250"},
      {"0001-01-01 00:00:01", "0001-01-01 00:00:01"},
      {" 7/4/96 1:05 pm", "1996-07-04 13:05:00"},
      {"7-4-1996 12:00AM", "1996-07-04"},
      {"4-Jul-1996", "1996-07-04"},
      {"July 4, 1996", "1996-07-04"},
      {"2/29/2000", "2000-02-29"},
      {"9:30", "1899-12-30 09:30:00"}};
  for (const auto& [text, iso] : cases) {
    const std::optional<DateTime> date = ParseDate(text);
    EXPECT_EQ(date ? IsoText(*date) : "none", iso) << text;
  }
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
  for (const char* text : {"", "19960704", "7/4", "2/29/1900", "13/1/96", "1996-07-04 24:00",
                           "7/4/96x", "7/4/19967", "May June 96", "13:00 PM"}) {
    EXPECT_EQ(ParseDate(text), std::nullopt) << text;
  }
}

TEST(Date, FormatsThroughAMask) {
  const DateTime date = *ParseDate("2005-03-07 08:09:10");
  EXPECT_EQ(FormatDate(date, "YYYYmmDD hh:nn:ss"), "20050307 08:09:10");
  EXPECT_EQ(FormatDate(date, "d mmmm yy, m/mmm"), "7 March 05, 3/Mar");
  EXPECT_EQ(DateText(date), "03/07/2005 08:09:10");
  // DateText leaves out a midnight time, and for a time alone it leaves out the day.
  EXPECT_EQ(DateText(date.DatePart()), "03/07/2005");
  EXPECT_EQ(DateText(date.TimePart()), "08:09:10");
}

// A mask is read once and then written in place, into room reckoned from its letters.
TEST(Date, AMaskReadOnceWritesEachDateAsItsLettersSay) {
  const DateTime date = *ParseDate("1999-09-28 23:59:58");
  // A run of letters is taken in the longest piece that has a meaning: "mmmmm" is the month's
  // name, then its number, giving "September9". Letters left without a meaning, such as a single y
  // or h, are copied as they stand. An empty mask writes the usual form of DateText.
  const struct {
    const char* mask;
    const char* text;
  } cases[] = {
      {"mmmm", "September"}, {"mmmmm d", "September9 28"}, {"mmmmmmmm", "SeptemberSeptember"},
      {"m/d/y", "9/28/y"},   {"M-D-YYYYY", "9-28-1999Y"},  {"h:n:s hh:nn:ss", "h:n:s 23:59:58"},
      {"[--]", "[--]"},      {"", "09/28/1999 23:59:58"},
  };
  for (const auto& [mask, text] : cases) {
    const DateMask read(mask);
    std::string written = "<";
    read.AppendTo(written, date);
    // Writing twice shows that the mask keeps no state from one date to the next.
    read.AppendTo(written, date);
    EXPECT_EQ(written, std::string("<") + text + text) << mask;
  }
}

// A mask whose numbers have as many digits as their letters is copied and filled in. A month's name
// after it sends the same mask the way of one part after another, which must write the same.
TEST(Date, AMaskFilledInWritesWhatItsPartsWrite) {
  std::mt19937_64 random(5);
  // The range is counted in days from 1899-12-30 and runs from 0001-01-01 up to 9999-12-31.
  std::uniform_real_distribution<double> days(-693593, 2958465);
  std::vector<DateTime> dates = {*ParseDate("0001-01-01"), *ParseDate("9999-12-31 23:59:59"),
                                 *ParseDate("1999-09-28 07:08:09"), *ParseDate("2000-10-01")};
  for (int i = 0; i < 20'000; ++i) dates.push_back(*DateTime::FromSerial(days(random)));
  for (const char* mask : {"yyyy-mm-dd", "YYYYMMDD", "dd.mm.yy", "hh:nn:ss yy/mm/dd", "mmddyyyy",
                           "yyy-ddd-mmm_", "x", "Y-M-D-H", "nnnn sss"}) {
    const DateMask in_place(mask);
    const DateMask by_parts(std::string(mask) + "|mmm");
    for (const DateTime date : dates) {
      std::string fast = "<", general = "<";
      in_place.AppendTo(fast, date);
      by_parts.AppendTo(general, date);
      // The part from the bar on exists only to force the other path. Neither the masks nor the
      // month names contain a bar, so cutting at the last one leaves exactly the original mask's
      // text.
      ASSERT_EQ(fast, general.substr(0, general.rfind('|'))) << mask << " " << IsoText(date);
    }
  }
}

TEST(Date, SerialNumbersDoNotShiftADate) {
  // 1900-01-01 is day 2, and the 59 days of January and February bring 1 March to 61, with noon as
  // the half.
  EXPECT_EQ(ParseDate("1900-03-01 12:00")->Serial(), 61.5);
  for (const char* text : {"1850-06-30 23:59:59", "9999-12-31 23:59:59.999"}) {
    EXPECT_EQ(IsoText(*DateTime::FromSerial(ParseDate(text)->Serial())), text);
  }
  EXPECT_EQ(DateTime::FromSerial(1e300), std::nullopt);
}

// The whole part picks the day and the fraction counts forward from its midnight, whatever the
// sign. So -1.1 is 02:24 on 29 December, where plain addition would give 21:36 on the 28th. It
// follows that -0.25 means the same as 0.25.
TEST(Date, ADayBeforeDayZeroCountsItsTimeFromMidnight) {
  const std::pair<double, const char*> cases[] = {
      {-1.1, "1899-12-29 02:24:00"},  {-94.430034722, "1899-09-27 10:19:15"},
      {-0.25, "1899-12-30 06:00:00"}, {-1, "1899-12-29"},
      {2.75, "1900-01-01 18:00:00"},  {-693593.5, "0001-01-01 12:00:00"}};
  for (const auto& [days, text] : cases) {
    EXPECT_EQ(IsoText(DateTime::FromDaysAndTime(days).value()), text) << days;
  }
  EXPECT_EQ(DateTime::FromDaysAndTime(-693594.5), std::nullopt);
}

TEST(Value, ConvertsOrSaysWhyNot) {
  // With the next line this shows halves going to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(Value(2.5).ToInteger(), 2);
  EXPECT_EQ(Value("3.5").ToInteger(), 4);
  EXPECT_EQ(Value(true).ToText(), "-1");
  // 1e19 is above the largest 64-bit integer, about 9.22e18.
  EXPECT_ERROR(Value(1e19).ToInteger(), kOverflow);
  EXPECT_ERROR(Value("12 apples").ToNumber(), kTypeMismatch);
  EXPECT_ERROR(Value("soon").ToDate(), kTypeMismatch);
}

TEST(Value, OrdersByKindThenContent) {
  // The kinds rank as null, number, date, text, binary. The two large numbers are a double and an
  // integer one apart, which would compare equal if the integer were turned into a double.
  const Value ascending[] = {
      Value::Null(), -1.5, 9007199254740992.0, 9007199254740993, DateTime(), "",
      "a",           "B",  Value::Binary("")};
  for (size_t i = 1; i < std::size(ascending); ++i) {
    EXPECT_LT(Compare(ascending[i - 1], ascending[i]), 0) << i;
  }
  EXPECT_EQ(Value(2), Value(2.0));
  // Order puts "a" before "B" regardless of case, but equality still tells "a" from "A".
  EXPECT_NE(Value("a"), Value("A"));
  EXPECT_NE(Value(), Value::Null());
}

}  // namespace
}  // namespace qv
