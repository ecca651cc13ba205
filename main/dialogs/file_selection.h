// The File Selection dialog, which picks the file behind a table and its kind.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/common/table_choice.h"
#include "main/dialogs/desk.h"
#include "platform/system/path.h"

namespace qv {

class OpenTables;

// A `current` without a name adds a table. None when cancelled.
std::optional<TableChoice> GetdbTable(Desk& desk, OpenTables& tables, const TableChoice& current,
                                      const TablePrompt& prompt);

// The name of an index file in the directory. None when cancelled.
std::optional<std::string> SelectIndexFile(Desk& desk, const Path& directory,
                                           std::string_view mask);

}  // namespace qv
