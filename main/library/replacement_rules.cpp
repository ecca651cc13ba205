/*
 * Reads and writes the search-and-replace rules of a setup. ReplacementsOf returns them in numeric
 * order of their ids, and the other functions change one rule at a time, found by its id or passed
 * as a row.
 */
#include "main/library/replacement_rules.h"

#include <algorithm>
#include <string>

#include "main/library/library_writes.h"

namespace qv {

std::vector<ReplacementRow> ReplacementsOf(const Library& library, std::string_view setup_id) {
  std::vector<ReplacementRow> rules =
      library.tblReplacements.Where({{&ReplacementRow::setup_id, setup_id}});
  // The ids are texts, by which "10" would come before "9".
  std::ranges::stable_sort(rules, {},
                           [](const ReplacementRow& rule) { return rule.replace_id.size(); });
  return rules;
}

void StoreReplacement(Library& library, const ReplacementRow& rule) {
  // The lookup and the write share a transaction, so that the choice between Save and Add still
  // holds when the row is written.
  db::Transaction transaction(library.services().engine);
  if (library.tblReplacements.Find({{&ReplacementRow::replace_id, rule.replace_id}})) {
    Writable(library).tblReplacements.Save(rule);
  } else {
    Writable(library).tblReplacements.Add(rule);
  }
  transaction.Commit();
}

void StoreReplacementConditions(Library& library, std::string_view replace_id,
                                std::string_view condition_id) {
  // Only the condition id is set on the stored row, so the other columns keep what was last
  // stored.
  Writable(library).tblReplacements.Change(
      {{&ReplacementRow::replace_id, replace_id}},
      [&](ReplacementRow& stored) { stored.condition_id = std::string(condition_id); });
}

void DeleteReplacement(Library& library, const ReplacementRow& rule) {
  Writable(library).tblReplacements.Delete(rule);
}

}  // namespace qv
