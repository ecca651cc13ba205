#include "main/engine/name_parser.h"

#include <algorithm>
#include <vector>

#include "platform/system/text.h"

namespace qv {
namespace {

using Words = std::vector<std::string>;

// The entry itself, or the entry and a ".".
bool Abbreviates(std::string_view word, std::string_view entry) {
  return EqualsNoCase(word, entry) ||
         (word.ends_with('.') && EqualsNoCase(word.substr(0, word.size() - 1), entry));
}

// The longest listed prefix, which may have several words, such as "Mr. and Mrs.".
std::string TakePrefix(Words& words, const LookupLists& lists) {
  for (auto end = words.end(); end != words.begin(); --end) {
    const std::string written = Join({words.begin(), end}, " ");
    const std::string bare = ReplaceAll(written, ".", "");
    const auto is_it = [&](const std::string& prefix) { return EqualsNoCase(prefix, bare); };
    if (std::ranges::none_of(lists.gNamePrefixes, is_it)) continue;
    words.erase(words.begin(), end);
    return written;
  }
  return {};
}

// The last word, or what follows a comma in it.
std::string TakeSuffix(Words& words, const LookupLists& lists) {
  if (words.empty()) return {};
  std::string& last = words.back();
  const size_t comma = last.find(',');
  for (const std::string& suffix : lists.gNameSuffixes) {
    if (Abbreviates(last, suffix)) {
      words.pop_back();
      return suffix;
    }
    if (comma != std::string::npos && Abbreviates(last.substr(comma + 1), suffix)) {
      last.erase(comma);
      return suffix;
    }
  }
  return {};
}

// A word such as "van" counts as one name with the word that follows it.
bool HasLastNamePrefix(const Words& words, size_t from, const LookupLists& lists) {
  for (size_t at = from; at + 1 < words.size(); ++at) {
    for (const std::string& prefix : lists.gLastNamePrefixes) {
      if (Abbreviates(words[at], prefix)) return true;
    }
  }
  return false;
}

}  // namespace

PersonName ParseName(std::string_view text, const LookupLists& lists) {
  Words words = Split(text, " ");
  std::erase(words, "");

  PersonName name;
  name.prefix = TakePrefix(words, lists);
  name.suffix = TakeSuffix(words, lists);
  if (words.empty()) return name;

  // A name that stands alone is the last name after a prefix, and otherwise the first.
  const bool has_prefix = !name.prefix.empty();
  const size_t names = words.size() - (HasLastNamePrefix(words, has_prefix ? 0 : 1, lists) ? 1 : 0);
  auto next = words.begin();
  if (names > 1 || !has_prefix) name.first = *next++;
  if (names > 2) name.middle = *next++;
  name.last = TrimRight(ReplaceAll(Join({next, words.end()}, " "), ",", ""));
  return name;
}

}  // namespace qv
