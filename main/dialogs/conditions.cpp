/*
 * Runs the Conditions dialog on one set of rules and answers the id under which the set is stored.
 * FieldsFor gathers the fields that the rules may use, a ConditionSet is built with them, and the
 * dialog works on that set, all within one Attempt.
 */
#include "main/dialogs/conditions.h"

#include "main/dialogs/rules/conditions_dialog.h"
#include "main/tables/rules/combo_fields.h"
#include "main/tables/rules/condition_set.h"

namespace qv {
namespace {

ComboFields FieldsFor(Library& library, const ConditionsRequest& request) {
  if (const std::optional<QueryTable>& table = request.query) {
    return FieldsFilterFillCombo(table->table_id, table->alias, table->fields);
  }
  ComboFields fields = FieldsFillCombo(library, request.setup_id, Side::kSource);
  const ComboFields destinations = FieldsFillCombo(library, request.setup_id, Side::kDestination);
  fields.insert(fields.end(), destinations.begin(), destinations.end());
  return fields;
}

}  // namespace

// After a failure the caller keeps the set that it had.
std::string EditConditions(Desk& desk, Library& library, const ConditionsRequest& request) {
  std::string id = request.condition_id;
  desk.services.Attempt("ConditionQueryList", [&] {
    ConditionSet set(library, request.setup_id, id, FieldsFor(library, request));
    ConditionsDialog(desk, library, request, set).Ask();
    // Read after Cancel as well as after OK, since the answer of Ask is not looked at.
    id = set.stored_id();
  });
  return id;
}

}  // namespace qv
