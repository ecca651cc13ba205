#include "main/dialogs/file_selection.h"

namespace qv {

std::optional<TableChoice> GetdbTable(Desk&, const TableChoice&, const TablePrompt&) { return {}; }

std::optional<std::string> SelectIndexFile(Desk&, const Path&, std::string_view) { return {}; }

}  // namespace qv
