// Storing and deleting condition sets. A set is the terms of one condition id, in their order.
// Each change is all or nothing, and its failure is the engine's Error.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// The terms take the place of the set's stored ones, in the order given; a blank id is a new set,
// which gets an id of its own. Answers the id.
std::string StoreConditionSet(Library& library, std::string_view setup_id,
                              std::string_view condition_id, std::vector<ConditionRow> terms);

// Sets that a dialog made and then gave up.
void DeleteConditionSets(Library& library, std::string_view setup_id,
                         const std::vector<std::string>& condition_ids);

}  // namespace qv
