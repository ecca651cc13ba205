/*
 * Takes a free-form address apart with the help of the list of states. The text becomes lines and
 * words, and the first word that matches a state is the anchor: the words before it on its line
 * are the city, the word after it the zip. The first line other than the state's is the street.
 */
#include "main/engine/address_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr size_t kMostLines = 6;
constexpr size_t kMostWords = 11;

struct Line {
  std::string text;
  std::vector<std::string> words;
};

// Points into the lines and the list of states that FindState was given, so both must outlive it
// and stay unchanged.
struct StatePlace {
  const Line* line;
  size_t word;
  const StateRow* state;
};

// "Boston,MA" is two words.
std::vector<std::string> WordsOf(std::string_view line) {
  std::vector<std::string> words;
  for (const std::string& word : Split(line, " ")) {
    // Looks for a comma just before the last two characters. In "Boston,MA" that is position 6 of
    // 9, giving "Boston" and "MA" with the comma dropped. The length test keeps ",MA" whole, as
    // nothing stands before its comma.
    if (word.size() > 3 && word[word.size() - 3] == ',') {
      words.push_back(word.substr(0, word.size() - 3));
      words.push_back(word.substr(word.size() - 2));
    } else if (!word.empty()) {
      words.push_back(word);
    }
  }
  return words;
}

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  for (const std::string& line : Split(ReplaceAll(text, "\r", ""), "\n")) {
    lines.push_back({std::string(Trim(line)), WordsOf(line)});
    // Tested after each line is added, so the seventh line or a twelfth word in a line throws.
    if (lines.size() > kMostLines || lines.back().words.size() > kMostWords) {
      throw Error(kIllegalCall, fmt::format("An address may have {} lines of {} words at most: {}",
                                            kMostLines, kMostWords, text));
    }
  }
  return lines;
}

std::optional<StatePlace> FindState(const std::vector<Line>& lines, const LookupLists& lists) {
  // Codes are tried on all lines before any name, so a code in the third line wins over a state's
  // name in the first.
  for (const auto spelling : {&StateRow::state_code, &StateRow::name}) {
    for (const Line& line : lines) {
      for (size_t word = 0; word < line.words.size(); ++word) {
        for (const StateRow& state : lists.gStateList) {
          if (EqualsNoCase(state.*spelling, line.words[word])) return {{&line, word, &state}};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

Address ParseAddress(std::string_view text, const LookupLists& lists) {
  const std::vector<Line> lines = LinesOf(text);
  const std::optional<StatePlace> place = FindState(lines, lists);

  Address address;
  const auto street =
      std::ranges::find_if(lines, [&](const Line& line) { return !place || &line != place->line; });
  if (street != lines.end()) address.street = street->text;
  if (!place) return address;

  const std::vector<std::string>& words = place->line->words;
  const auto state = words.begin() + place->word;
  // "Boston, MA 02101" gives the city "Boston", its comma removed. The city is empty when the
  // state comes first in its line.
  address.city = TrimRight(ReplaceAll(Join({words.begin(), state}, " "), ",", ""));
  // Kept as the user wrote it, while the code comes from the list.
  address.state = *state;
  address.state_code = place->state->state_code;
  // Only the one word after the state is taken, and a state at the end of its line leaves the zip
  // empty.
  if (state + 1 != words.end()) address.zip = state[1];
  if (address.zip.ends_with(',')) address.zip.pop_back();
  return address;
}

}  // namespace qv
