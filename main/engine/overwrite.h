// Clearing the destinations of a setup's overwrite relations.

#pragma once

#include "main/engine/run_context.h"

namespace qv {

// Every question is asked, every source is seen to hold the fields that the run reads, and every
// table that is emptied in place the fields that it is given, before anything is cleared. A No or
// a failure cancels the run.
void OverwriteDestinations(RunContext& run);

}  // namespace qv
