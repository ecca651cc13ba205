/*
 * Keeps, for each character of a text, its sorted case variants, and builds from them the lowest
 * spelling or the next one above a given text, so a caller can step through the spellings in
 * ascending order without listing every combination.
 */
#include "platform/database/sqlite/spellings.h"

#include <algorithm>
#include <utility>

#include "platform/system/text.h"

namespace qv::db {

Spellings::Spellings(std::string_view text, bool folds_ascii) : folds_ascii_(folds_ascii) {
  while (!text.empty()) {
    const char32_t character = PopCharacter(text);
    std::u32string choices{character, Upper(character), Lower(character)};
    for (char32_t& choice : choices) {
      // Folding comes before the sort, since it can change the order and create duplicates.
      if (folds_ascii && choice < 0x80) choice = Lower(choice);
    }
    std::ranges::sort(choices);
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    choices_.push_back(std::move(choices));
  }
}

bool Spellings::IsOnlyOne() const {
  return std::ranges::all_of(choices_, [](const auto& choices) { return choices.size() == 1; });
}

// It agrees with the other text for as long as can be, and then takes the next higher character.
std::optional<std::string> Spellings::FirstAfter(std::string_view other) const {
  std::optional<std::string> best;
  std::string agreed;
  for (size_t i = 0; i < choices_.size(); ++i) {
    // The other text is a proper prefix here, so the lowest completion already follows it.
    if (other.empty()) return Completed(agreed, i);
    char32_t theirs = PopCharacter(other);
    if (folds_ascii_ && theirs < 0x80) theirs = Lower(theirs);

    const auto higher = std::ranges::upper_bound(choices_[i], theirs);
    if (higher != choices_[i].end()) {
      std::string start = agreed;
      AppendCharacter(start, *higher);
      // A later position overwrites this, as a longer shared start gives a nearer successor: for
      // "ab" unfolded, after "Ab" comes "aB".
      best = Completed(std::move(start), i + 1);
    }
    if (!std::ranges::binary_search(choices_[i], theirs)) break;
    AppendCharacter(agreed, theirs);
  }
  return best;
}

std::string Spellings::Completed(std::string start, size_t characters) const {
  for (size_t i = characters; i < choices_.size(); ++i) AppendCharacter(start, choices_[i].front());
  return start;
}

}  // namespace qv::db
