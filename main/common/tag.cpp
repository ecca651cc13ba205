/*
 * Edits and searches a window's parameter text, keeping nothing between calls. AddTag has
 * RemoveTag take out the old item before it appends the new one, so the newest item stands last.
 * FindItem locates items with a value for RemoveTag and the getters alike; bare flags go word by
 * word instead. KeywordArg does its own search, in any text.
 */
#include "main/common/tag.h"

#include <fmt/format.h>

#include <vector>

#include "main/common/user.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr size_t kNone = std::string_view::npos;

// Where KEYWORD[ stands at the start of the tag or after a blank.
size_t FindItem(std::string_view tag, std::string_view keyword) {
  // The bracket is part of what is sought, so a longer keyword with the same beginning does not
  // match.
  const std::string opening = fmt::format("{}[", keyword);
  for (size_t at = 0; at < tag.size(); ++at) {
    if ((at == 0 || tag[at - 1] == ' ') && StartsWithNoCase(tag.substr(at), opening)) return at;
  }
  return kNone;
}

// Only whole words go: the same letters in a longer word or in a value, such as a path, stay.
std::string WithoutBareFlag(std::string_view tag, std::string_view flag) {
  std::vector<std::string> kept;
  bool in_value = false;
  // A word's last bracket tells whether a value is still open after it. In "DBNAME[/MY RUNTIME
  // DATA] RUNTIME" the first word opens one and "DATA]" closes it, so only the final RUNTIME goes.
  for (const std::string& word : Split(tag, " ")) {
    if (in_value || word != flag) kept.push_back(word);
    if (const size_t bracket = word.find_last_of("[]"); bracket != kNone) {
      in_value = word[bracket] == '[';
    }
  }
  return Join(kept, " ");
}

}  // namespace

void AddTag(std::string& tag, std::string_view item) {
  const std::string added = Upper(Trim(item));
  RemoveTag(tag, added);
  tag = fmt::format("{} {}", Trim(tag), added);
}

void AddTag(std::string& tag, std::string_view keyword, std::string_view value) {
  AddTag(tag, fmt::format("{}[{}]", keyword, value));
}

void RemoveTag(std::string& tag, std::string_view keyword) {
  const std::string item = Upper(keyword);
  const std::string name = item.substr(0, item.find('['));
  MakeUpper(tag);

  std::string rest;
  if (name.empty()) {
    // The name is empty for an item such as "[CANCEL]", which is cut out even straight after
    // another item's bracket.
    rest = ReplaceAll(tag, item, "");
  } else if (const size_t start = FindItem(tag, name); start != kNone) {
    // An item that was never closed ends with its word.
    const size_t end = tag.find(tag.find(']', start) != kNone ? ']' : ' ', start);
    // In "A[1] STATUS[OK] B[2]", start is 5 and end is 14. The value given in `keyword` plays no
    // part.
    const std::string_view whole = tag;
    rest = fmt::format("{} {}", TrimRight(whole.substr(0, start)),
                       end == kNone ? "" : TrimLeft(whole.substr(end + 1)));
  } else {
    rest = WithoutBareFlag(tag, item);
  }
  tag = Trim(rest);
}

std::string GetTag(std::string_view tag, std::string_view keyword, User* user) {
  return Upper(GetTag2(tag, keyword, user));
}

std::string GetTag2(std::string_view tag, std::string_view keyword, User* user) {
  const size_t item = FindItem(tag, keyword);
  if (item == kNone) return "";
  const size_t start = tag.find('[', item) + 1;
  const size_t end = tag.find(']', start);
  if (end != kNone) return std::string(tag.substr(start, end - start));
  if (user != nullptr) {
    user->Ask({.text = "Please place use brackets and a parameter on keyword: " + Upper(keyword)});
  }
  return "";
}

bool HasFlag(std::string_view tag, std::string_view flag) { return ContainsNoCase(tag, flag); }

std::string KeywordArg(std::string_view text, std::string_view keyword, std::string_view pair,
                       User* user) {
  const std::string upper = Upper(text);
  const std::string opening = Upper(keyword) + pair.front();
  // Unlike FindItem, this accepts any character before the keyword: LIB also matches in
  // "MYLIB(X)".
  const size_t found = upper.find(opening);
  if (found == kNone) return "";
  const size_t start = found + opening.size();
  const size_t end = upper.find(pair.back(), start);
  if (end != kNone) return upper.substr(start, end - start);
  if (user != nullptr) {
    user->Ask({.text = fmt::format("Please use closing {} character on keyword: {}", pair.back(),
                                   Upper(keyword))});
  }
  return "";
}

}  // namespace qv
