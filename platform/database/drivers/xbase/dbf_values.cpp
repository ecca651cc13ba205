/*
 * Turns the bytes of one field of a record into a Value and back, by the field's type. DecodeValue
 * treats the binary types first and takes the rest as text, stripped of its filling, where nothing
 * left means null. EncodeValue writes text only, with numbers set to the right, and leaves its
 * result in a buffer of the caller's. A memo field gives just a block number, through MemoBlock.
 * Nothing is kept between calls; damaged bytes and numbers that are too wide end in exceptions.
 */
#include "platform/database/drivers/xbase/dbf_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/database/drivers/directory/day_numbers.h"
#include "platform/database/drivers/directory/failures.h"
#include "platform/system/bytes.h"
#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

// From 2^53 on, neighbouring whole numbers share one double: 9007199254740993 would be read as
// 9007199254740992.
constexpr double kLargestExactInteger = 0x1p53;
// Currency is a whole number of ten-thousandths, so 125000 stands for 12.5.
constexpr double kCurrencyScale = 10'000;

bool IsOneOf(char c, std::string_view set) { return set.find(c) != set.npos; }

bool IsFlaggedNull(const DbfField& field, std::string_view record) {
  // Bit 19 is bit 3 of byte 2, counted from the lowest. The remainder is taken before the shift,
  // and the shift before the mask.
  return field.null_bit && (record[*field.null_bit / 8] >> *field.null_bit % 8 & 1);
}

// The digits of a whole number, without the zeros of its decimals.
std::string_view WithoutZeroDecimals(std::string_view text) {
  // "120.00" gives "120", while "120.50" comes back whole, and ParseInteger can then tell that it
  // is no integer.
  const size_t point = text.find('.');
  if (point == text.npos || text.find_first_not_of('0', point + 1) != text.npos) return text;
  return text.substr(0, point);
}

void DecodeNumber(std::string_view text, Value& value) {
  // A number that did not fit was stored as asterisks, and an empty one at times as a bare point.
  if (text.find_first_not_of("*.") == text.npos) return value.SetNull();
  std::optional<double> parsed = ParseNumber(text);
  // Some files have a comma as the decimal sign; it is tried only after the text has failed as it
  // stands.
  if (!parsed) parsed = ParseNumber(ReplaceAll(text, ",", "."));
  const double number = Expected(parsed, "It is no number.");
  // Only numbers too large for a double to hold exactly are read a second time, as integers. One
  // with a real fraction stays a double.
  const auto whole = std::abs(number) >= kLargestExactInteger
                         ? ParseInteger(WithoutZeroDecimals(text))
                         : std::nullopt;
  whole ? value.SetInteger(*whole) : value.SetReal(number);
}

void DecodeDate(std::string_view text, Value& value) {
  // Blanks within a date count as zeros, so "2024 3 5" is 20240305, which splits into 2024, 3 and
  // 5. All zeros mean null. Text that is no number goes on as year, month and day 0 and is left to
  // FromCivil, rather than passing for null.
  const std::optional<int64_t> digits = ParseInteger(ReplaceAll(text, " ", "0"));
  if (digits == 0) return value.SetNull();
  const int number = static_cast<int>(digits.value_or(0));
  value.SetDate(
      Expected(DateTime::FromCivil(
                   {.year = number / 10'000, .month = number / 100 % 100, .day = number % 100}),
               "It is no date."));
}

void DecodeLogical(char mark, Value& value) {
  if (mark == '?') return value.SetNull();
  Expect(IsOneOf(mark, "TtYy1FfNn0"), "It is neither true nor false.");
  // True is -1 as a Value; FieldValue in expression.cpp turns it into 1 for index expressions.
  value.SetInteger(IsOneOf(mark, "TtYy1") ? -1 : 0);
}

// The types of Visual FoxPro.
void DecodeBinary(char type, std::string_view bytes, Value& value) {
  if (type == 'I') return value.SetInteger(LoadLe<int32_t>(bytes, 0));
  if (type == 'Y') {
    return value.SetReal(static_cast<double>(LoadLe<int64_t>(bytes, 0)) / kCurrencyScale);
  }
  if (type == 'B') {
    Expect(std::isfinite(LoadLe<double>(bytes, 0)), "It is no number.");
    return value.SetReal(LoadLe<double>(bytes, 0));
  }
  // A date with time has its day number in the first four bytes and the time in the next four.
  // Eight blanks have to be caught here, or they would be read as a huge day number.
  const auto day = LoadLe<int32_t>(bytes, 0);
  if (day == 0 || IsBlank(bytes)) return value.SetNull();
  value.SetDate(FromDayNumber(day, Calendar::kJulian, LoadLe<int32_t>(bytes, 4)));
}

// The point moves where the digits need it, as dBASE itself does with a number that is too long.
void AppendEveryDigit(std::string& text, const Value& value, const DbfField& field) {
  const double number = value.ToNumber();
  value.kind() == Value::Kind::kInteger ? AppendInteger(text, value.integer())
                                        : AppendNumber(text, number);
  const size_t width = field.width;
  if (text.size() > width) {
    // Seventeen digits tell any double apart, and with sign, point and an exponent such as e-308
    // they take at most 24 places, which is kDoubleWidth.
    text = fmt::format("{:.16e}", number);
    return;
  }
  const size_t point = std::min(text.find('.'), text.size());
  if (point + 1 >= width) return;
  if (point == text.size()) text += '.';
  // Zeros are added up to the field's decimals but digits are never cut: with 2 decimals, 12
  // becomes "12.00" and 0.125 stays as it is.
  text.resize(std::max(text.size(), std::min(width, point + 1 + field.decimals)), '0');
}

// An integer, or a double that holds a whole number exactly: the fixed text of either is its digits
// and then zeros, which are much cheaper to write than by the general conversion.
std::optional<int64_t> WholeOf(const Value& value) {
  if (value.kind() == Value::Kind::kInteger) return value.integer();
  const double number = value.ToNumber();
  // Written with a negation so that NaN fails as well. The bound also keeps the cast below within
  // 64 bits.
  if (!(std::abs(number) < kLargestExactInteger) || number != std::trunc(number)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(number);
}

[[noreturn]] void ThrowOverflow(const DbfField& field, const Value& value) {
  throw Error(kOverflow, fmt::format("Overflow: {} does not fit the {} places of field '{}'.",
                                     value.ToText(), field.width, field.name));
}

// Its digits and a zero for each decimal, after blanks: each number of a field of whole numbers
// goes this way, and is set straight in its places.
void PutWhole(const DbfField& field, const Value& value, int64_t whole, std::string& bytes) {
  // digits10 is 18, and the longest 64-bit number has 19 digits and a sign.
  char digits[std::numeric_limits<int64_t>::digits10 + 2];
  const std::string_view whole_digits(
      digits, std::to_chars(std::begin(digits), std::end(digits), whole).ptr);
  const int decimals = std::max(field.decimals, 0);
  // 42 with 2 decimals takes 2 + 1 + 2 = 5 places, so a field of 8 gets three blanks and then
  // "42.00".
  const int size = static_cast<int>(whole_digits.size()) + (decimals > 0 ? 1 + decimals : 0);
  if (size > field.width) ThrowOverflow(field, value);
  bytes.resize(field.width);
  char* at = bytes.data() + (field.width - size);
  std::fill(bytes.data(), at, ' ');
  at = std::ranges::copy(whole_digits, at).out;
  if (decimals > 0) {
    *at++ = '.';
    std::fill_n(at, decimals, '0');
  }
}

// A whole number keeps every digit, also one that no double holds exactly.
void EncodeNumber(const DbfField& field, const Value& value, std::string& bytes) {
  if (field.holds_any_double()) {
    AppendEveryDigit(bytes, value, field);
  } else if (const std::optional<int64_t> whole = WholeOf(value)) {
    // PutWhole checks the width and adds the blanks itself, so the steps at the end are for the
    // other two branches.
    return PutWhole(field, value, *whole, bytes);
  } else {
    AppendFixed(bytes, value.ToNumber(), field.decimals);
  }
  // The width is checked after rounding, which can add a digit: 99.96 with 1 decimal becomes
  // "100.0" and overflows a field of 4.
  if (std::ssize(bytes) > field.width) ThrowOverflow(field, value);
  bytes.insert(0, field.width - bytes.size(), ' ');
}

}  // namespace

void DecodeValue(const DbfField& field, const CodePage& code_page, std::string_view record,
                 Value& value) {
  const std::string_view bytes = field.In(record);
  if (IsFlaggedNull(field, record)) return value.SetNull();
  // This comes before the trimming, since a blank or a zero byte is data in a binary number.
  if (IsOneOf(field.type, "IYBT")) return DecodeBinary(field.type, bytes, value);

  // The length of 2 is given because the set itself contains a zero byte. When nothing but filling
  // is found, npos + 1 wraps to 0 and the text is empty. Blanks in front stay, as they belong to a
  // character field's text.
  const std::string_view text = bytes.substr(0, bytes.find_last_not_of({" \0", 2}) + 1);
  if (text.empty()) return value.SetNull();
  switch (field.type) {
    case 'C':
      return code_page.AppendDecoded(value.NewText(), text);
    case 'D':
      return DecodeDate(text, value);
    case 'L':
      return DecodeLogical(text.front(), value);
    default:
      return DecodeNumber(TrimLeft(text), value);
  }
}

void EncodeValue(const DbfField& field, const CodePage& code_page, const Value& value,
                 std::string& bytes) {
  bytes.clear();
  if (value.IsMissing()) {
    bytes.resize(field.width, ' ');
  } else if (field.type == 'C') {
    code_page.AppendEncoded(bytes, value.text());
    // Cuts as well as fills, and counts bytes of the code page rather than characters.
    bytes.resize(field.width, ' ');
  } else if (field.type == 'D') {
    AppendPlainDate(bytes, value.date());
  } else if (field.type == 'L') {
    bytes += value.integer() != 0 ? 'T' : 'F';
  } else {
    EncodeNumber(field, value, bytes);
  }
}

uint32_t MemoBlock(const DbfField& field, std::string_view record) {
  const std::string_view bytes = field.In(record);
  if (IsFlaggedNull(field, record)) return 0;
  // Four bytes are a binary number, and 0 there already means no memo. Wider fields hold digits as
  // text, up to a zero byte if there is one.
  if (field.width == 4) return LoadLe<uint32_t>(bytes, 0);
  if (IsBlank(UpToZero(bytes))) return 0;
  const int64_t block = Expected(ParseInteger(UpToZero(bytes)), "It points to no memo.");
  // A negative number or one above 32 bits would otherwise turn into some other block when cast.
  Expect(std::in_range<uint32_t>(block), "It points to no memo.");
  return static_cast<uint32_t>(block);
}

}  // namespace qv::db::xbase
