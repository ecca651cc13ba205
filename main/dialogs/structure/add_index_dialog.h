// The Add Index dialog, which composes the primary index of a table that is being defined. It
// creates no index.

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "main/dialogs/desk.h"
#include "main/tables/structure/structure_row.h"
#include "platform/database/table_def.h"

namespace qv {

// Says why the index is needed and lets the user choose its fields. None when cancelled.
std::optional<std::vector<db::IndexField>> PrimaryIndexPrompt(Desk& desk,
                                                              std::string_view table_name,
                                                              const StructureRows& fields);

}  // namespace qv
