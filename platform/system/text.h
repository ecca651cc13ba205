// Text is UTF-8. Widths and positions count characters, and nothing here depends on the locale.
// A returned view lies within the argument.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Case. One character maps to one character, in every alphabet.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);
void MakeUpper(std::string& text);
void MakeLower(std::string& text);
char32_t Upper(char32_t character);
char32_t Lower(char32_t character);

int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool ContainsNoCase(std::string_view text, std::string_view part);
inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Blanks. Only the space character is one.
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);
inline bool IsBlank(std::string_view text) { return TrimLeft(text).empty(); }

// Characters. Counts beyond the end of the text take what there is.
size_t Length(std::string_view text);
std::string_view Left(std::string_view text, size_t count);
std::string_view Right(std::string_view text, size_t count);
std::string_view Mid(std::string_view text, size_t skip, size_t count = std::string_view::npos);

// Takes the first character off a text that is not empty. A stray byte reads as U+FFFD.
char32_t PopCharacter(std::string_view& text);
void AppendCharacter(std::string& text, char32_t character);

constexpr bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// An empty text has no items; otherwise there is one more than there are separators.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::string Join(const std::vector<std::string>& items, std::string_view separator);

// A replacement is not searched again.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with);
std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view with);

// With every line break, be it CR, LF or both, as CR LF.
std::string WithCrLf(std::string_view text);

// `*` matches any run of characters and `?` any one, without regard to case.
bool MatchesWildcard(std::string_view text, std::string_view pattern);

}  // namespace qv
