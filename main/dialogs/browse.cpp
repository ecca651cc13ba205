#include "main/dialogs/browse.h"

namespace qv {

std::optional<std::string> BrowseIt(Desk&, const BrowseRequest&) { return {}; }

void BrowseSetupTable(Desk&, std::string_view, BrowseMode) {}

void BrowseLookupTable(Desk&, LookupTable) {}

}  // namespace qv
