// Where the counter of an "increment to next available ID" field goes on from.

#pragma once

#include <string>

#include "main/engine/field_map.h"
#include "main/engine/run_context.h"

namespace qv {

// The highest value in the destination field that the field is linked to; "0" when it holds none.
std::string HighestValue(RunContext& run, const FieldMapEntry& field);

}  // namespace qv
