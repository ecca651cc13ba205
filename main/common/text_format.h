// The four layouts of a text file, under their display names and their TEXT.INI keys.

#pragma once

#include <string>
#include <string_view>

namespace qv {

enum class TextFormat { kCommaDelimited, kTabDelimited, kCustomDelimited, kFixedLength };

// Each of these takes a display name ("Tab Delimited") or a key ("DELIMITED(;)"), in any case.
// An empty one is comma delimited and an unknown one custom delimited.
TextFormat ParseTextFormat(std::string_view format);
std::string TextFormatKey(std::string_view format, std::string_view delimiter);
std::string TextFormatName(std::string_view format);  // in upper case

// The delimiter that the format itself names; none for an empty format.
std::string FormatDelimiter(std::string_view format);

}  // namespace qv
