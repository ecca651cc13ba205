// The setup that a new home starts with.

#pragma once

#include "main/library/library.h"

namespace qv {

// Adds the setup SAMPLE, and puts the text file that it imports and the database that it fills into
// the directory.
void AddSampleSetup(Library& library, const Path& directory);

}  // namespace qv
