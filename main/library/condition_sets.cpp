/*
 * Replaces a condition set by deleting its stored rows and adding the given ones under one id, or
 * deletes several sets by their ids, each inside a single transaction.
 */
#include "main/library/condition_sets.h"

#include "main/library/library_writes.h"
#include "platform/system/text.h"

namespace qv {

std::string StoreConditionSet(Library& library, std::string_view setup_id,
                              std::string_view condition_id, std::vector<ConditionRow> terms) {
  db::Transaction transaction(library.services().engine);
  const std::string id =
      IsBlank(condition_id) ? library.NewConditionId() : std::string(condition_id);
  // Numbers the terms from 1 by their position, over any order they carried. Their setup_id is not
  // filled in, so callers must have set it to the setup_id passed here. An empty list leaves the
  // set without rows.
  for (int order = 0; ConditionRow & term : terms) {
    term.condition_id = id;
    term.condition_order = ++order;
  }
  Writable(library).tblConditions.DeleteWhere(
      {{&ConditionRow::setup_id, setup_id}, {&ConditionRow::condition_id, id}});
  Writable(library).tblConditions.AddAll(terms);
  transaction.Commit();
  return id;
}

void DeleteConditionSets(Library& library, std::string_view setup_id,
                         const std::vector<std::string>& condition_ids) {
  db::Transaction transaction(library.services().engine);
  for (const std::string& id : condition_ids) {
    Writable(library).tblConditions.DeleteWhere(
        {{&ConditionRow::setup_id, setup_id}, {&ConditionRow::condition_id, id}});
  }
  transaction.Commit();
}

}  // namespace qv
