#include "main/common/conversions.h"

#include <algorithm>

#include "main/common/tokens.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool IsLetter(char32_t c) {
  return c < 0x80 ? IsAsciiLetter(c) : c == U'ß' || Upper(c) != Lower(c);
}

// How many characters of a word such as McDonald come before its second capital; 0 for other words.
size_t ClanPrefixSize(std::string_view word) {
  for (const std::string_view prefix : {"o'", "mc", "mac"}) {
    if (word.starts_with(prefix)) return prefix.size();
  }
  return 0;
}

struct DateTexts {
  std::string_view day, month, year;
  std::string_view time;

  // Takes the text for the part that a word of a date order, such as "MM", stands for.
  void Take(std::string_view word, std::string_view text) {
    if (StartsWithNoCase(word, "D")) day = Trim(text);
    if (StartsWithNoCase(word, "M")) month = Trim(text);
    if (StartsWithNoCase(word, "Y")) year = Trim(text);
  }
};

DateTexts CutByPosition(std::string_view order, std::string_view text) {
  DateTexts texts;
  while (!order.empty() && !text.empty()) {
    const size_t width = std::min(order.find_first_not_of(order.front()), order.size());
    texts.Take(order, text.substr(0, width));
    order.remove_prefix(width);
    text.remove_prefix(std::min(width, text.size()));
  }
  return texts;
}

DateTexts CutAtDelimiter(std::string_view order, std::string_view text,
                         std::string_view delimiter) {
  DateTexts texts;
  if (const size_t colon = text.find(':'); colon != text.npos && delimiter != ":") {
    const size_t gap = text.find_last_of(" T", colon);
    if (gap == text.npos) return texts;
    texts.time = text.substr(gap + 1);
    text = text.substr(0, gap);
  }
  ItemScan words(order, delimiter);
  ItemScan items(text, delimiter);
  while (const auto word = words.GetItem()) texts.Take(*word, items.GetItem().value_or(""));
  return texts;
}

bool IsSmallNumber(std::string_view text) {
  return !text.empty() && text.size() <= 4 && std::ranges::all_of(text, IsDigit);
}

// 0 for anything else.
int SmallNumber(std::string_view text) {
  return IsSmallNumber(text) ? static_cast<int>(*ParseInteger(text)) : 0;
}

// Nearly every date in a file is digits that stand exactly where the order has its letters.
std::optional<DateTime> ReadAligned(std::string_view order, std::string_view text) {
  if (order.size() != text.size() || order.size() > 10) return std::nullopt;
  int year = 0, month = 0, day = 0, year_digits = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const char letter = static_cast<char>(order[i] | 0x20);
    const int digit = text[i] - '0';
    if (letter != 'y' && letter != 'm' && letter != 'd') {
      if (text[i] != order[i]) return std::nullopt;
    } else if (!IsDigit(text[i])) {
      return std::nullopt;
    } else if (letter == 'y') {
      year = year * 10 + digit;
      if (++year_digits > 4) return std::nullopt;
    } else if (letter == 'm') {
      month = month % 100 * 10 + digit;
    } else {
      day = day % 100 * 10 + digit;
    }
  }
  if (year_digits == 0) return std::nullopt;
  return DateTime::FromCivil({year + (year_digits <= 2 ? 1900 : 0), month, day});
}

}  // namespace

std::string CapitalizeName(std::string_view text) {
  const std::string lower = Lower(text);
  std::string name;
  char32_t previous = ' ';
  const char* second_capital = nullptr;
  for (std::string_view rest = lower; !rest.empty();) {
    if (previous == ' ') second_capital = rest.data() + ClanPrefixSize(rest);
    const bool capital = rest.data() == second_capital || !(IsLetter(previous) || previous == '\'');
    previous = PopCharacter(rest);
    AppendCharacter(name, capital ? Upper(previous) : previous);
  }
  return name;
}

std::string CapitalizeWords(std::string_view text) {
  std::string capitalized;
  for (bool in_word = false; !text.empty();) {
    const char32_t c = PopCharacter(text);
    AppendCharacter(capitalized, in_word ? Lower(c) : Upper(c));
    in_word = Upper(c) != Lower(c) || IsDigit(c) || c == '\'';
  }
  return capitalized;
}

std::optional<DateTime> TextToDate(std::string_view order, std::string_view text,
                                   std::string_view delimiter) {
  if (const std::optional<DateTime> date = ReadAligned(order, text)) return date;
  const DateTexts texts =
      delimiter.empty() ? CutByPosition(order, text) : CutAtDelimiter(order, text, delimiter);
  const std::optional<DateTime> time = texts.time.empty() ? DateTime() : ParseDate(texts.time);
  if (!time || !IsSmallNumber(texts.year)) return std::nullopt;

  CivilTime civil = time->Civil();
  civil.day = SmallNumber(texts.day);
  civil.month = SmallNumber(texts.month);
  if (civil.month == 0) civil.month = MonthFromName(texts.month).value_or(0);
  civil.year = SmallNumber(texts.year) + (texts.year.size() <= 2 ? 1900 : 0);
  return DateTime::FromCivil(civil);
}

}  // namespace qv
