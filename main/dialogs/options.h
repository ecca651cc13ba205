// The Configuration Options and Table Options dialogs.

#pragma once

#include <optional>
#include <string_view>

#include "main/dialogs/desk.h"

namespace qv {

class Library;
class OpenTables;

// Stores the options on OK, the choice of deleting source records with them where the primary
// source is in the library, and answers that choice for a caller whose primary source is not stored
// yet. None when cancelled.
std::optional<bool> Configuration(Desk& desk, Library& library, std::string_view setup_id,
                                  bool delete_after_update, std::string_view source_connect);

// The tables of the setup that is chosen in the Transfer window.
void ShowTableOptions(Desk& desk, OpenTables& tables, std::string_view setup_id);

}  // namespace qv
