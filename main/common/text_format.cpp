/*
 * Maps a text-file format between its display name, its key and its delimiter by looking it up,
 * without regard to case, in one constant table. The lookup takes the first row that matches; a
 * format that no row matches is treated as custom delimited, with its delimiter carried between
 * the parentheses of the key.
 */
#include "main/common/text_format.h"

#include <fmt/format.h>

#include "platform/system/text.h"

namespace qv {
namespace {

struct KnownFormat {
  TextFormat format;
  std::string_view name;
  std::string_view key;
  std::string_view delimiter;
};

// A format is written as its first row has it.
constexpr KnownFormat kKnownFormats[] = {
    {TextFormat::kCommaDelimited, "COMMA DELIMITED", "COMMADELIMITED", ","},
    {TextFormat::kCommaDelimited, "COMMA DELIMITED", "CSVDELIMITED", ","},
    {TextFormat::kCommaDelimited, "COMMA DELIMITED", "", ""},
    {TextFormat::kTabDelimited, "TAB DELIMITED", "TABDELIMITED", "\t"},
    {TextFormat::kFixedLength, "FIXED LENGTH", "FIXEDLENGTH", ""},
};

constexpr std::string_view kCustomKey = "DELIMITED(";

// The row with the empty key is what matches an empty format, so it counts as comma delimited yet
// yields no delimiter.
const KnownFormat* FindFormat(std::string_view format) {
  for (const KnownFormat& known : kKnownFormats) {
    if (EqualsNoCase(format, known.name) || EqualsNoCase(format, known.key)) return &known;
  }
  return nullptr;
}

}  // namespace

TextFormat ParseTextFormat(std::string_view format) {
  const KnownFormat* known = FindFormat(format);
  return known ? known->format : TextFormat::kCustomDelimited;
}

std::string TextFormatKey(std::string_view format, std::string_view delimiter) {
  const KnownFormat* known = FindFormat(format);
  if (!known) return fmt::format("{}{})", kCustomKey, delimiter);
  // The second lookup goes by name and so lands on the first row of that format: "CSVDELIMITED"
  // and an empty format both come out as "COMMADELIMITED".
  return std::string(FindFormat(known->name)->key);
}

std::string TextFormatName(std::string_view format) {
  const KnownFormat* known = FindFormat(format);
  return std::string(known ? known->name : "CUSTOM DELIMITED");
}

std::string FormatDelimiter(std::string_view format) {
  if (const KnownFormat* known = FindFormat(format)) return std::string(known->delimiter);
  // By position, since the delimiter may itself be a parenthesis or a lower-case letter.
  if (!StartsWithNoCase(format, kCustomKey) || !format.ends_with(')')) return "";
  // The prefix ends in "(" and the text in ")", so they can't overlap and the length can't wrap.
  // "DELIMITED(;)" has 12 characters, and 12 - 10 - 1 leaves the one at position 10.
  return std::string(format.substr(kCustomKey.size(), format.size() - kCustomKey.size() - 1));
}

}  // namespace qv
