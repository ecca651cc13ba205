/*
 * Implements text functions that count and compare by character over UTF-8 bytes. PopCharacter is
 * the base of nearly all of them: it takes one character off the front of a view and at least one
 * byte even from malformed input, so loops over it end. Comparisons and searches read through
 * PopFolded, which adds case folding, while changes of case try whole words of ASCII first and
 * fall back to single characters. Functions that return a view point into the caller's text, which
 * must outlive the result.
 */
#include "platform/system/text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/system/encoding.h"

namespace qv {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMicroSign = 0xB5;
// One past the last code point. Stray bytes are folded to values from here up, so 0xE9 becomes
// 0x1100E9 and can never equal a real character.
constexpr char32_t kBeyondUnicode = 0x110000;

constexpr bool IsAsciiByte(char byte) { return (byte & 0x80) == 0; }
constexpr bool IsContinuation(char byte) { return (byte & 0xC0) == 0x80; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Created on first use, once even with several threads, and kept for the life of the process. The
// process's own locale is not touched.
locale_t UnicodeLocale() {
  static const locale_t locale = [] {
    const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return unicode != nullptr ? unicode : newlocale(LC_CTYPE_MASK, "C", nullptr);
  }();
  return locale;
}

// The first character in the form in which all its cases agree. Stray bytes stay distinct.
char32_t PopFolded(std::string_view& text) {
  const char first = text.front();
  if (IsAsciiByte(first)) {
    text.remove_prefix(1);
    return AsciiLower(first);
  }
  const size_t before = text.size();
  const char32_t character = PopCharacter(text);
  // A valid character beyond ASCII takes at least two bytes, so a single byte taken means it was
  // malformed.
  if (before - text.size() == 1) return kBeyondUnicode + static_cast<unsigned char>(first);
  // Going up first joins small letters that share a capital: ς and σ both become Σ and then σ.
  // Lowering alone would keep them apart.
  return Lower(Upper(character));
}

// How many bytes of the text the prefix matches.
std::optional<size_t> MatchNoCase(std::string_view text, std::string_view prefix) {
  const size_t size = text.size();
  while (!prefix.empty()) {
    if (text.empty() || PopFolded(text) != PopFolded(prefix)) return std::nullopt;
  }
  // The count is of the text's bytes, which may differ from the prefix's size, as two cases of a
  // letter can have encodings of different length.
  return size - text.size();
}

std::string MapCharacters(std::string_view text, char32_t (*map)(char32_t)) {
  std::string mapped;
  mapped.reserve(text.size());
  while (!text.empty()) {
    const std::string_view before = text;
    const char32_t character = PopCharacter(text);
    // Malformed bytes are copied as they were instead of being turned into U+FFFD. A genuine
    // U+FFFD comes here too, and its three bytes are copied just the same.
    if (character == kReplacement) {
      mapped += before.substr(0, before.size() - text.size());
    } else {
      AppendCharacter(mapped, map(character));
    }
  }
  return mapped;
}

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = kEachByte * 0x80;

// Eight ASCII bytes at once, each of them from `first` to `last` with its case bit flipped. A byte
// below 0x80 plus one below 0x80 carries nothing into the next byte, so each sum's high bit tells
// whether that byte reached the bound.
constexpr uint64_t FlipCase(uint64_t word, char first, char last) {
  // For 'a' (0x61) the addend is 0x1F: 'a' reaches 0x80, while the character before it stops at
  // 0x7F.
  const uint64_t from = word + kEachByte * static_cast<uint64_t>(0x80 - first);   // byte >= first
  const uint64_t beyond = word + kEachByte * static_cast<uint64_t>(0x7F - last);  // byte > last
  // Moving a marker bit of 0x80 down by two places gives 0x20, the bit in which the two cases of
  // an ASCII letter differ.
  return word ^ ((from & ~beyond & kHighBits) >> 2);
}

// Changes the case of the letters from `first` to `last` in place, as long as the text is ASCII.
// False where it is not, with a part done that a change of each character would leave as it is.
// The last word may overlap the one before it, which finds no letter of the range there any more.
bool FlipAsciiCase(std::string& text, char first, char last) {
  // Copying through memcpy allows any alignment and fewer than eight bytes. The bytes not filled
  // stay zero, which is outside both letter ranges. The test for high bits comes before the
  // change, because FlipCase relies on every byte being below 0x80.
  const auto flip = [&](char* bytes, size_t count) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    if ((word & kHighBits) != 0) return false;
    word = FlipCase(word, first, last);
    std::memcpy(bytes, &word, count);
    return true;
  };
  char* const bytes = text.data();
  const size_t size = text.size();
  if (size < sizeof(uint64_t)) return flip(bytes, size);
  for (size_t at = 0; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
    if (!flip(bytes + at, sizeof(uint64_t))) return false;
  }
  // Ten bytes are done as words at 0 and 2, so bytes 2 to 7 are seen twice.
  return size % sizeof(uint64_t) == 0 || flip(bytes + size - sizeof(uint64_t), sizeof(uint64_t));
}

}  // namespace

// The micro sign is left alone: its capital is a Greek letter that Western code pages lack.
char32_t Upper(char32_t character) {
  if (character < 0x80) return AsciiUpper(static_cast<char>(character));
  return character == kMicroSign ? character : towupper_l(character, UnicodeLocale());
}

char32_t Lower(char32_t character) {
  if (character < 0x80) return AsciiLower(static_cast<char>(character));
  return towlower_l(character, UnicodeLocale());
}

void MakeUpper(std::string& text) {
  // The parameter type of MapCharacters selects the overload of Upper for one character. The new
  // string is complete before it replaces the text it was read from.
  if (!FlipAsciiCase(text, 'a', 'z')) text = MapCharacters(text, Upper);
}

void MakeLower(std::string& text) {
  if (!FlipAsciiCase(text, 'A', 'Z')) text = MapCharacters(text, Lower);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  MakeUpper(upper);
  return upper;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  MakeLower(lower);
  return lower;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    const char32_t from_a = PopFolded(a);
    const char32_t from_b = PopFolded(b);
    if (from_a != from_b) return from_a < from_b ? -1 : 1;
  }
  // At least one side is used up here. If only a is, the result is 0 - 1, so a text sorts before
  // any longer one that it begins.
  return b.empty() - a.empty();
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return MatchNoCase(text, prefix).has_value();
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  // The match is tried before the check for an empty text, so an empty part is found even in an
  // empty text.
  while (!StartsWithNoCase(text, part)) {
    if (text.empty()) return false;
    PopCharacter(text);
  }
  return true;
}

std::string_view TrimLeft(std::string_view text) {
  // With nothing but spaces the search gives npos, which min turns into the size, for an empty
  // view.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string_view TrimRight(std::string_view text) {
  // If no other character is found, npos + 1 wraps to 0 and the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

size_t Length(std::string_view text) {
  if (IsAscii(text)) return text.size();
  size_t count = 0;
  for (; !text.empty(); ++count) PopCharacter(text);
  return count;
}

std::string_view Left(std::string_view text, size_t count) {
  // A text never has more characters than bytes, so a count this large takes all of it.
  if (count >= text.size()) return text;
  // Only the first count bytes need to be ASCII, as each is then one character, whatever follows
  // them.
  if (IsAscii(text.substr(0, count))) return text.substr(0, count);
  std::string_view rest = text;
  for (; count > 0 && !rest.empty(); --count) PopCharacter(rest);
  return text.substr(0, text.size() - rest.size());
}

std::string_view Right(std::string_view text, size_t count) {
  const size_t length = Length(text);
  return count >= length ? text : Mid(text, length - count);
}

std::string_view Mid(std::string_view text, size_t skip, size_t count) {
  // Left turns the characters to skip into a number of bytes no larger than the text, so substr
  // cannot throw.
  return Left(text.substr(Left(text, skip).size()), count);
}

// The text must not be empty. On malformed input the result is U+FFFD and only the first byte is
// gone, so the next call starts at the byte after it.
char32_t PopCharacter(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  text.remove_prefix(1);
  if (lead < 0x80) return lead;

  // The least value that needs each number of tail bytes. A smaller one is overlong: C0 80 decodes
  // to 0 and is refused.
  constexpr char32_t kLeastWithTail[] = {0, 0x80, 0x800, 0x10000};
  const size_t tail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (lead < 0xC0 || lead > 0xF4 || text.size() < tail) return kReplacement;
  // The mask keeps the lead byte's own bits. For é, C3 A9, it leaves 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t character = lead & (0x3F >> tail);
  for (const char byte : text.substr(0, tail)) {
    if (!IsContinuation(byte)) return kReplacement;
    character = character << 6 | (byte & 0x3F);
  }
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  if (surrogate || character < kLeastWithTail[tail] || character >= kBeyondUnicode) {
    return kReplacement;
  }
  // The tail is taken off only now, after every check has passed.
  text.remove_prefix(tail);
  return character;
}

void AppendCharacter(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
    return;
  }
  constexpr unsigned kLeadWithTail[] = {0, 0xC0, 0xE0, 0xF0};
  int tail = character >= 0x10000 ? 3 : character >= 0x800 ? 2 : 1;
  // The lead byte carries the highest bits, and six go into each tail byte: U+20AC becomes E2,
  // then 82 and AC. The value itself is not checked here.
  text += static_cast<char>(kLeadWithTail[tail] | character >> 6 * tail);
  while (tail-- > 0) text += static_cast<char>(0x80 | (character >> 6 * tail & 0x3F));
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  // An empty separator would be found at once without moving forward, so the whole text becomes
  // one item.
  for (size_t end; !separator.empty() && (end = text.find(separator)) != text.npos;) {
    items.emplace_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
  items.emplace_back(text);
  return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    // Comparing addresses, not contents, keeps the separator before a later item that equals the
    // first.
    if (&item != &items.front()) text += separator;
    text += item;
  }
  return text;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with) {
  std::string replaced;
  for (size_t at; !find.empty() && (at = text.find(find)) != text.npos;) {
    replaced.append(text.substr(0, at)).append(with);
    // The search goes on after the match and never looks at what was put in, so replacing "a" by
    // "aa" ends.
    text.remove_prefix(at + find.size());
  }
  replaced += text;
  return replaced;
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view with) {
  if (find.empty()) return std::string(text);
  std::string replaced;
  while (!text.empty()) {
    const std::optional<size_t> matched = MatchNoCase(text, find);
    // Both choices take at least one byte, since find is not empty here, and so the loop moves on.
    const std::string_view passed = matched ? text.substr(0, *matched) : Left(text, 1);
    replaced += matched ? with : passed;
    text.remove_prefix(passed.size());
  }
  return replaced;
}

std::string WithCrLf(std::string_view text) {
  // Pairs must be reduced first. If single returns were changed before them, "\r\n" would turn
  // into two line ends.
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"), "\n", "\r\n");
}

bool MatchesWildcard(std::string_view text, std::string_view pattern) {
  // After a mismatch only the last star needs another try, with one more character to itself.
  bool seen_star = false;
  std::string_view after_star;
  std::string_view text_at_star;
  while (!text.empty()) {
    // The star is looked for before any comparison, so a star in the text cannot use it up as an
    // ordinary character.
    if (pattern.starts_with('*')) {
      pattern.remove_prefix(1);
      seen_star = true;
      after_star = pattern;
      text_at_star = text;
      continue;
    }
    if (!pattern.empty()) {
      const char32_t wanted = PopFolded(pattern);
      // The text's character is taken before the test for ?, so that ? uses up exactly one
      // character as well.
      if (PopFolded(text) == wanted || wanted == '?') continue;
    }
    if (!seen_star) return false;
    // The text was not empty when this round began and is a tail of text_at_star, so there is a
    // character to take.
    PopCharacter(text_at_star);
    text = text_at_star;
    pattern = after_star;
  }
  // With the text used up, what is left of the pattern may only be stars, which can match nothing.
  return pattern.find_first_not_of('*') == pattern.npos;
}

}  // namespace qv
