#include "main/library/replacement_rules.h"

#include <algorithm>

namespace qv {

std::vector<ReplacementRow> ReplacementsOf(const Library& library, std::string_view setup_id) {
  std::vector<ReplacementRow> rules =
      library.tblReplacements.Where({{&ReplacementRow::setup_id, setup_id}});
  // The ids are texts, by which "10" would come before "9".
  std::ranges::stable_sort(rules, {},
                           [](const ReplacementRow& rule) { return rule.replace_id.size(); });
  return rules;
}

}  // namespace qv
