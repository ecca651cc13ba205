// The setups that the Open window and the Transfer window list, in the order of their names. The
// dictionary is never among them, and a host may strike out any other.

#pragma once

#include <string_view>
#include <vector>

#include "main/common/host_events.h"
#include "main/dialogs/desk.h"

namespace qv {

class Library;

// Those that have been saved. A header that has no name is deleted on the way.
std::vector<SetupIdentity> QueryFileNames(Desk& desk, Library& library);

// Those that have been saved or whose window is open, up to the one named `last`.
std::vector<SetupIdentity> RunnableSetups(Desk& desk, const Library& library,
                                          std::string_view last);

}  // namespace qv
