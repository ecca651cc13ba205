// What an installer would put into the home.

#pragma once

#include "main/library/library.h"
#include "platform/system/path.h"

namespace qv {

// Gives a home that is missing or empty its settings, a library with a sample setup, and the help.
// Any other home is left as it is. A failure throws and leaves the home empty.
void FurnishHome(Library& library, const Path& system_directory);

}  // namespace qv
