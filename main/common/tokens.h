// Taking delimited texts apart.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The items of a list that people write, such as "A, B, C", as views into the text. Every item but
// the first loses its leading blanks. There is one more item than there are delimiters, so an empty
// text is one empty item, and a text that ends with the delimiter has an empty last item.
std::vector<std::string_view> ListItems(std::string_view text, std::string_view delimiter);

// Without trailing blanks and without any `find`, which may be written CHR(n).
std::string RemoveStr(std::string_view text, std::string_view find);
size_t SubstrCount(std::string_view text, std::string_view part);
std::string qvReplaceStr(std::string_view text, std::string_view find, std::string_view replacement,
                         bool case_sensitive);
// "[name]" gives "name"; anything else stays.
std::string_view Unbracketed(std::string_view name);
// A literal without the double quotes around it. Two in a row within it stand for one.
std::string LiteralText(std::string_view literal);

}  // namespace qv
