// Brings a library that an earlier release wrote to the current format.

#pragma once

#include "main/library/library.h"

namespace qv {

// Runs the steps that the open library lacks, as one transaction: an upgrade that is abandoned or
// killed leaves the library as it was. A current library is not written to. False when the user
// declined, which also ends the program, or abandoned the upgrade after a failure.
bool LibraryUpdates(Library& library);

}  // namespace qv
