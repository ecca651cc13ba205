/*
 * Capitalises names and reads dates whose parts follow an order string. TextToDate first tries the
 * quick reading, in which the digits stand under the letters of the order, and then cuts the text
 * into parts by width or at a delimiter. DateOrder studies the order once, in its constructor, and
 * Read hands TextToDate whatever its own quick reading turns down. A text that neither way can
 * read gives nullopt.
 */
#include "main/common/conversions.h"

#include <algorithm>
#include <array>

#include "main/common/tokens.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Beyond ASCII, a character counts as a letter when its two cases differ; ß is let in by name, as
// that test finds only characters with two forms.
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

// A run of equal characters in the order is one part: "YYYYMMDD" cuts "19990412" into "1999", "04"
// and "12". A text that ends early leaves the later parts empty.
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
  // The time starts after the last space or T before the first colon: "04/12/99 10:30" splits into
  // "04/12/99" and "10:30". Without such a gap the year stays empty, which TextToDate refuses.
  if (const size_t colon = text.find(':'); colon != text.npos && delimiter != ":") {
    const size_t gap = text.find_last_of(" T", colon);
    if (gap == text.npos) return texts;
    texts.time = text.substr(gap + 1);
    text = text.substr(0, gap);
  }
  const std::vector<std::string_view> words = ListItems(order, delimiter);
  const std::vector<std::string_view> items = ListItems(text, delimiter);
  for (size_t i = 0; i < words.size(); ++i) texts.Take(words[i], i < items.size() ? items[i] : "");
  return texts;
}

bool IsSmallNumber(std::string_view text) {
  return !text.empty() && text.size() <= 4 && std::ranges::all_of(text, IsDigit);
}

// 0 for anything else.
int SmallNumber(std::string_view text) {
  return IsSmallNumber(text) ? static_cast<int>(ParseInteger(text).value_or(0)) : 0;
}

// The letter of a date part, in lower case, or 0 for any other character.
char PartLetter(char c) {
  // Setting this bit turns an ASCII capital into its small letter; no character but the two cases
  // of y, m and d can pass the test below.
  const char letter = static_cast<char>(c | 0x20);
  return letter == 'y' || letter == 'm' || letter == 'd' ? letter : '\0';
}

// Nearly every date in a file is digits that stand exactly where the order has its letters.
std::optional<DateTime> ReadAligned(std::string_view order, std::string_view text) {
  if (order.size() != text.size() || order.size() > 10) return std::nullopt;
  int year = 0, month = 0, day = 0, year_digits = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const char letter = PartLetter(order[i]);
    const int digit = text[i] - '0';
    if (letter == 0) {
      if (text[i] != order[i]) return std::nullopt;
    } else if (!IsDigit(text[i])) {
      return std::nullopt;
    } else if (letter == 'y') {
      year = year * 10 + digit;
      if (++year_digits > 4) return std::nullopt;
    } else if (letter == 'm') {
      // The remainder keeps the number below 1000 however many digits the part has: "1204" ends as
      // 204.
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
    // The prefix is looked for only after a space, so "mcdonald-smith" becomes "McDonald-Smith"
    // but "smith-mcdonald" becomes "Smith-Mcdonald". Without a prefix this points at the word's
    // first letter, a capital anyway. The pointer refers into `lower`, which must stay unchanged
    // during the loop.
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
    // Digits and apostrophes continue a word, so "2nd" keeps its small n.
    in_word = Upper(c) != Lower(c) || IsDigit(c) || c == '\'';
  }
  return capitalized;
}

std::optional<DateTime> TextToDate(std::string_view order, std::string_view text,
                                   std::string_view delimiter) {
  if (const std::optional<DateTime> date = ReadAligned(order, text)) return date;
  const DateTexts texts =
      delimiter.empty() ? CutByPosition(order, text) : CutAtDelimiter(order, text, delimiter);
  // No time at all is fine and leaves the default one, but a time that cannot be read spoils the
  // whole date.
  const std::optional<DateTime> time = texts.time.empty() ? DateTime() : ParseDate(texts.time);
  if (!time || !IsSmallNumber(texts.year)) return std::nullopt;

  CivilTime civil = time->Civil();
  civil.day = SmallNumber(texts.day);
  civil.month = SmallNumber(texts.month);
  // A month that is no number, or is zero, is tried as a name.
  if (civil.month == 0) civil.month = MonthFromName(texts.month).value_or(0);
  civil.year = SmallNumber(texts.year) + (texts.year.size() <= 2 ? 1900 : 0);
  return DateTime::FromCivil(civil);
}

// A month or a day of more than two digits keeps only its last ones, which is left to TextToDate,
// as are the letters of a part that do not stand together.
DateOrder::DateOrder(std::string_view order, std::string_view delimiter)
    : order_(order), delimiter_(delimiter) {
  // `own_` has ten places, so a longer order stays unaligned and Read leaves its texts to
  // TextToDate.
  if (order.size() > own_.size()) return;
  bool together = true;
  for (size_t i = 0; i < order.size(); ++i) {
    const char letter = PartLetter(order[i]);
    if (letter == 0) {
      own_.at(own_count_++) = static_cast<uint8_t>(i);
      continue;
    }
    Run& run = parts_.at(letter == 'y' ? 0 : letter == 'm' ? 1 : 2);
    if (run.size == 0) run.start = static_cast<uint8_t>(i);
    // A part's next letter must directly follow its last one; in "YYMMYY" the second pair of Ys
    // stands at 4 where 2 is expected.
    together &= run.start + run.size == i;
    ++run.size;
  }
  const auto [year, month, day] = parts_;
  aligned_ = together && year.size >= 1 && year.size <= 4 && month.size <= 2 && day.size <= 2;
  short_year_ = year.size <= 2;
}

std::optional<DateTime> DateOrder::Read(std::string_view text) const {
  // Being turned down here is not final: "4/12/99" is too short for "MM/DD/YY", yet TextToDate
  // reads it at the delimiter "/".
  if (const std::optional<DateTime> date = ReadAligned(text)) return date;
  return TextToDate(order_, text, delimiter_);
}

// As the ReadAligned above, with the places found once.
std::optional<DateTime> DateOrder::ReadAligned(std::string_view text) const {
  if (!aligned_ || text.size() != order_.size()) return std::nullopt;
  for (size_t i = 0; i < own_count_; ++i) {
    if (text[own_[i]] != order_[own_[i]]) return std::nullopt;
  }
  std::array<int, 3> numbers{};
  for (size_t part = 0; part < parts_.size(); ++part) {
    const Run run = parts_[part];
    for (size_t i = run.start; i < run.start + run.size; ++i) {
      // As an unsigned number, a character below '0' wraps to a huge value, so one comparison
      // rejects both sides.
      const auto digit = static_cast<unsigned>(text[i] - '0');
      if (digit > 9) return std::nullopt;
      numbers[part] = numbers[part] * 10 + static_cast<int>(digit);
    }
  }
  const auto [year, month, day] = numbers;
  return DateTime::FromCivil({year + (short_year_ ? 1900 : 0), month, day});
}

}  // namespace qv
