// A tag is the short text in which a window keeps its parameters and its answer: items of the form
// KEYWORD[value], bare flags and "[FLAGS]", separated by blanks. A value never holds "]".

#pragma once

#include <string>
#include <string_view>

namespace qv {

class User;

// Replaces any item of the same keyword, and upper-cases the whole tag.
void AddTag(std::string& tag, std::string_view item);
void AddTag(std::string& tag, std::string_view keyword, std::string_view value);
// Takes a keyword, a whole item or a flag.
void RemoveTag(std::string& tag, std::string_view keyword);

// The value, upper-cased by GetTag and as written by GetTag2; empty when there is no such item.
// `user` is told of an item that lacks its closing bracket.
std::string GetTag(std::string_view tag, std::string_view keyword, User* user = nullptr);
std::string GetTag2(std::string_view tag, std::string_view keyword, User* user = nullptr);
bool HasFlag(std::string_view tag, std::string_view flag);

// The upper-cased value of KEYWORD(value) anywhere in a text; `pair` holds the two brackets.
std::string KeywordArg(std::string_view text, std::string_view keyword,
                       std::string_view pair = "()", User* user = nullptr);

}  // namespace qv
