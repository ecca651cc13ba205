// What changes when a host program has registered.

#pragma once

#include "main/dialogs/desk.h"

namespace qv {

// A host's users run setups; they are not to change the dictionary, the functions or the drivers.
void DesignMode(Desk& desk);

}  // namespace qv
