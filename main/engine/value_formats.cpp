/*
 * Turns the text of a field into numbers and yes/no values, rearranges names, pads or strips zeros
 * and advances counters. TextToNumber tries strict readings first and gathers loose digits only
 * when they fail. Text that has no meaning as a yes/no value or a name gives an empty result, so
 * the caller decides what to do with it.
 */
#include "main/engine/value_formats.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/system/number.h"

namespace qv {

// Up to 15 digits and a power of ten are exact in a double, so one division rounds correctly.
bool ReadShortNumber(std::string_view text, Value& number) {
  static constexpr double kScales[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = text.starts_with('-');
  text.remove_prefix(negative);
  // The point counts towards the 15 characters and a leading minus does not. Text such as "5."
  // ends without a digit and is left to the slower readings.
  if (text.empty() || text.size() > 15 || !IsDigit(text.back())) return false;
  int64_t digits = 0;
  size_t point = text.npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // As an unsigned number, a character below '0' wraps round to a huge value, so one comparison
    // rejects both sides.
    const auto digit = static_cast<unsigned>(text[i] - '0');
    if (digit <= 9) {
      digits = digits * 10 + digit;
    } else if (text[i] == '.' && point == text.npos) {
      point = i;
    } else {
      return false;
    }
  }
  if (negative) digits = -digits;
  if (point == text.npos) {
    number.SetInteger(digits);
  } else {
    // For "-12.34" the digits are -1234 and the point is at 2 of 5 characters, so the scale is 10
    // to the power 2 and the result -12.34. The number is set only now because it may be the very
    // value that the text came from.
    number.SetReal(static_cast<double>(digits) / kScales[text.size() - point - 1]);
  }
  return true;
}

namespace {

bool ReadPlainNumber(std::string_view text, Value& number) {
  // Whole numbers are tried first, as a double could not hold each 64-bit integer exactly.
  if (const std::optional<int64_t> whole = ParseInteger(text)) {
    number.SetInteger(*whole);
    return true;
  }
  const std::optional<double> real = ParseNumber(text);
  if (real) number.SetReal(*real);
  return real.has_value();
}

// A number written with a power of ten beyond a double's range is infinite or zero, and never the
// digits that are left when its exponent is taken apart.
bool ReadNumberOutOfRange(std::string_view text, Value& number) {
  text = Trim(text);
  double ignored;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, ignored);
  if (error != std::errc::result_out_of_range || rest != end) return false;
  // from_chars reports the range error without giving a value, so strtod supplies it: infinity for
  // 1e400 and zero for 1e-400.
  number.SetReal(std::strtod(std::string(text).c_str(), nullptr));
  return true;
}

// The character that follows in a counter, and whether it came round to its first.
std::pair<char, bool> Successor(char c) {
  switch (c) {
    case '9':
      return {'0', true};
    case 'Z':
      return {'A', true};
    case 'z':
      return {'a', true};
    default:
      return {static_cast<char>(c + 1), false};
  }
}

}  // namespace

bool TextToNumber(Value& text) {
  if (ReadShortNumber(text.text(), text) || ReadPlainNumber(text.text(), text) ||
      ReadNumberOutOfRange(text.text(), text)) {
    return true;
  }

  std::string taken;
  bool has_digit = false;
  // Digits are kept along with the first point, and a minus only if it comes before the first
  // digit. "$1,234.50" leaves 1234.50, and "12-34" leaves 1234.
  for (const char c : text.text()) {
    const bool first = taken.find(c) == std::string::npos;
    if (c == '-' && first && !has_digit) taken.insert(0, 1, c);
    if (IsDigit(c) || (c == '.' && first)) taken += c;
    has_digit |= IsDigit(c);
  }
  return ReadPlainNumber(taken, text);
}

// "12.50-" becomes "-12.50" and "5 -" becomes "-5". Text that ends in a digit or has no sign at
// its end stays as it is, blanks included.
void MoveSignToFront(std::string& text) {
  if (text.empty() || IsDigit(text.back())) return;
  const std::string_view number = Trim(text);
  if (!number.ends_with('-') && !number.ends_with('+')) return;
  text = number.back() + std::string(Trim(number.substr(0, number.size() - 1)));
}

std::optional<bool> TextToYesNo(std::string_view text) {
  static constexpr std::pair<std::string_view, bool> kWords[] = {
      {"YES", true}, {"Y", true},  {"1", true},  {"TRUE", true},   {"T", true},
      {"NO", false}, {"N", false}, {"0", false}, {"FALSE", false}, {"F", false},
  };
  text = Trim(text);
  for (const auto& [word, meaning] : kWords) {
    // Only whole words count, so "2" or "yeah" gives no answer instead of a no.
    if (word.size() == text.size() && EqualsNoCase(word, text)) return meaning;
  }
  return std::nullopt;
}

std::string LastFirst(std::string_view name) {
  name = Trim(name);
  // The last blank divides the name: "Mary Ann Smith" gives "Smith, Mary Ann", and a single word
  // gives nothing.
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return {};
  return fmt::format("{}, {}", name.substr(blank + 1), name.substr(0, blank));
}

std::string FirstLast(std::string_view name) {
  name = Trim(name);
  const size_t comma = name.find(',');
  // A comma at either end leaves one half missing, so the result is empty.
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == name.size()) return {};
  return fmt::format("{} {}", Trim(name.substr(comma + 1)), Trim(name.substr(0, comma)));
}

std::string PadNumber(const Value& number, size_t width) {
  std::string text = number.ToText();
  // The sign counts towards the width and stays in front: -5 at width 4 gives -005. Longer numbers
  // are not cut.
  return text.insert(text.starts_with('-') ? 1 : 0, width - std::min(width, text.size()), '0');
}

std::string_view qvRemoveLeadingZeros(std::string_view text) {
  // Text made only of zeros is returned whole, so "000" does not become empty; "0.5" turns into
  // ".5".
  const size_t first = text.find_first_not_of('0');
  return first == std::string_view::npos ? text : text.substr(first);
}

// Works from the right and passes over other characters: "AB-99" becomes "AC-00". If each letter
// and digit came round, a 1 goes before the leftmost of them, so "#99" gives "#100" and "Z9" gives
// "1A0". Without a letter or digit the 1 is appended.
void AdvanceCounter(std::string& counter) {
  size_t leftmost = counter.size();
  for (size_t at = counter.size(); at-- > 0;) {
    if (!IsDigit(counter[at]) && !IsAsciiLetter(counter[at])) continue;
    const auto [next, carry] = Successor(counter[at]);
    counter[at] = next;
    if (!carry) return;
    leftmost = at;
  }
  counter.insert(leftmost, 1, '1');
}

}  // namespace qv
