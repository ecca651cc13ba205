// The search-and-replace rules of a setup. Each change is all or nothing, and its failure is the
// engine's Error.

#pragma once

#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// In the order in which they were made, which is that in which a run applies them.
std::vector<ReplacementRow> ReplacementsOf(const Library& library, std::string_view setup_id);

// The rule as the Search and Replace dialog stores it: added, or written over the stored one.
void StoreReplacement(Library& library, const ReplacementRow& rule);
// A stored rule follows its condition set at once.
void StoreReplacementConditions(Library& library, std::string_view replace_id,
                                std::string_view condition_id);
void DeleteReplacement(Library& library, const ReplacementRow& rule);

}  // namespace qv
