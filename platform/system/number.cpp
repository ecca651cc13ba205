#include "platform/system/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/system/text.h"

namespace qv {
namespace {

// Room for any double written out in full: 309 digits before the point, or 324 after it.
constexpr size_t kLongestNumber = 344;
constexpr double kLargestExactInteger = 0x1p53;

// Takes the number off the front of the text. Words such as "inf" and "nan" are no numbers.
template <class Number>
std::optional<Number> PopNumber(std::string_view& text) {
  const bool has_sign = text.starts_with('+') || text.starts_with('-');
  const std::string_view digits = text.substr(has_sign);
  if (digits.empty() || !(IsDigit(digits[0]) || digits[0] == '.')) return std::nullopt;

  Number number;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data() + text.starts_with('+'), end, number);
  if (error != std::errc()) return std::nullopt;
  text = {rest, end};
  return number;
}

template <class Number>
std::optional<Number> ParseWhole(std::string_view text) {
  text = Trim(text);
  const std::optional<Number> number = PopNumber<Number>(text);
  return text.empty() ? number : std::nullopt;
}

// Writes the digits of the number, two at a time from the last, and zeros before them up to
// `least`, so that they end at `end`. Answers where they begin.
char* PutDigitsBefore(char* end, uint64_t number, int least = 1) {
  char* first = end;
  for (; number >= 10; number /= 100) PutDigitPair(first -= 2, static_cast<unsigned>(number % 100));
  if (first == end || number != 0) *--first = static_cast<char>('0' + number);
  while (end - first < least) *--first = '0';
  return first;
}

// The fixed text of a number that has no more decimals than are asked for is its own digits with
// zeros after them, and nothing is rounded. Scaled by the decimals it is then a whole number, which
// the division checks. Below 2^50 the doubles lie so close together that only one text of so many
// decimals can read back as the number, and the division rounds as reading the text back would, so
// these digits are those of the shortest text.
bool AppendExactFixed(std::string& text, double number, int decimals) {
  static constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0 || decimals >= std::ssize(kScales)) return false;
  const double scaled = std::nearbyint(number * kScales[decimals]);
  if (!(std::abs(scaled) < 0x1p50) || scaled / kScales[decimals] != number) return false;

  static constexpr uint64_t kPowers[] = {
      1, 10, 100, 1000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
  char digits[32];
  char* const end = std::end(digits);
  const auto whole = static_cast<uint64_t>(std::abs(scaled));
  char* first = end;
  if (decimals > 0) {
    first = PutDigitsBefore(end, whole % kPowers[decimals], decimals);
    *--first = '.';
  }
  first = PutDigitsBefore(first, whole / kPowers[decimals]);
  if (scaled != 0 && number < 0) *--first = '-';
  text.append(first, static_cast<size_t>(end - first));
  return true;
}

// A number of a few decimals, such as an amount of money, is the commonest that is not whole, and
// its digits are much cheaper to find than by the general conversion. The shortest text is the one
// with the fewest decimals that reads back as the number.
bool AppendFewDecimals(std::string& text, double number) {
  for (int decimals = 1; decimals <= 4; ++decimals) {
    if (AppendExactFixed(text, number, decimals)) return true;
  }
  return false;
}

// Adds one to the last digit of the unsigned number that begins at `start`.
void RoundUp(std::string& text, size_t start) {
  for (size_t i = text.size(); i-- > start;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return;
    }
    text[i] = '0';
  }
  text.insert(start, 1, '1');
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) { return ParseWhole<double>(text); }

std::optional<int64_t> ParseInteger(std::string_view text) { return ParseWhole<int64_t>(text); }

double Val(std::string_view text) {
  text = TrimLeft(text);
  return PopNumber<double>(text).value_or(0);
}

int IntVal(std::string_view text) {
  using Limits = std::numeric_limits<int>;
  return static_cast<int>(std::clamp<double>(Val(text), Limits::min(), Limits::max()));
}

std::string NumberText(double number) {
  std::string text;
  AppendNumber(text, number);
  return text;
}

void AppendNumber(std::string& text, double number) {
  if (number == 0) number = 0;  // drops the sign of -0
  // Below 2^53 a whole number's shortest text is its digits, which are much cheaper to write.
  if (std::abs(number) < kLargestExactInteger && number == std::trunc(number)) {
    return AppendInteger(text, static_cast<int64_t>(number));
  }
  if (AppendFewDecimals(text, number)) return;
  char digits[kLongestNumber];
  text.append(digits,
              std::to_chars(digits, std::end(digits), number, std::chars_format::fixed).ptr);
}

void AppendInteger(std::string& text, int64_t number) {
  char digits[std::numeric_limits<int64_t>::digits10 + 2];
  char* const end = std::end(digits);
  const uint64_t magnitude =
      number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  char* first = PutDigitsBefore(end, magnitude);
  if (number < 0) *--first = '-';
  text.append(first, static_cast<size_t>(end - first));
}

std::string FixedText(double number, int decimals) {
  std::string text;
  AppendFixed(text, number, decimals);
  return text;
}

bool AppendFixed(std::string& text, double number, int decimals) {
  if (AppendExactFixed(text, number, decimals)) return false;  // nothing was rounded
  return AppendFixedByShortestText(text, number, decimals);
}

bool AppendFixedByShortestText(std::string& text, double number, int decimals) {
  if (!std::isfinite(number)) {
    AppendNumber(text, number);
    return false;
  }
  const size_t start = text.size();
  AppendNumber(text, std::abs(number));

  const size_t point = std::min(text.find('.', start), text.size());
  if (point == text.size()) text += '.';
  const size_t end = point + 1 + std::max(decimals, 0);
  // The shortest text has no zero at its end, so any digit beyond the last kept one counts.
  const bool rounded = end < text.size();
  const bool round_up = rounded && text[end] >= '5';
  text.resize(decimals > 0 ? end : point, '0');
  if (round_up) RoundUp(text, start);
  if (number < 0 && text.find_first_not_of("0.", start) != text.npos) text.insert(start, 1, '-');
  return rounded;
}

double Widen(float number) {
  char digits[32];
  double wide = number;
  std::from_chars(digits, std::to_chars(digits, std::end(digits), number).ptr, wide);
  return wide;
}

}  // namespace qv
