// One side of a setup as a tree: its tables, and under each its included fields.

#pragma once

#include <string_view>

#include "main/library/library.h"
#include "platform/forms/outline.h"

namespace qv {

// Replaces the entries and selects the first. A table's data is its id and a field's its field
// order. With NOFIELDS in the outline's tag there are only the tables.
void OutlineRefresh(Library& library, std::string_view setup_id, Side side, ui::Outline& outline);

}  // namespace qv
