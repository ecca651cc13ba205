// Clearing the destinations of a setup's overwrite relations.

#pragma once

#include "main/engine/run_context.h"

namespace qv {

// Every question is asked, and every source is seen to hold the fields that the run reads, before
// anything is cleared. A No or a failure cancels the run.
void OverwriteDestinations(RunContext& run);

}  // namespace qv
