#include "main/dialogs/options.h"

namespace qv {

std::optional<bool> Configuration(Desk&, std::string_view, bool, std::string_view) { return {}; }

void ShowTableOptions(Desk&, std::string_view) {}

}  // namespace qv
