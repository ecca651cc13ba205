// The Conditions dialog, which edits one set of selection rules.

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "main/dialogs/desk.h"
#include "main/library/rows.h"

namespace qv {

class Library;

// The table whose records a query selects, as the Table Structure dialog has it.
struct QueryTable {
  std::string table_id;
  std::string alias;
  std::vector<FieldRow> fields;  // one that is not in the library yet has field_order 0
};

struct ConditionsRequest {
  std::string setup_id;
  std::string condition_id;  // empty for a new set
  std::string caption;
  std::string instructions;
  std::optional<QueryTable> query;  // without it, the rules may use every field of the setup
};

// The id of the set afterwards; empty when it has no rules in the library.
std::string EditConditions(Desk& desk, Library& library, const ConditionsRequest& request);

}  // namespace qv
