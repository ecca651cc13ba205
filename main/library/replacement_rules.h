// The search-and-replace rules of a setup.

#pragma once

#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// In the order in which they were made, which is that in which a run applies them.
std::vector<ReplacementRow> ReplacementsOf(const Library& library, std::string_view setup_id);

}  // namespace qv
