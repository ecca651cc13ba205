// Asking the user where a setup's tables lie, when they are missing or are to be chosen for each
// run.

#pragma once

#include "main/engine/run_context.h"

namespace qv {

// What the user chooses is stored in the library. Cancel cancels the run.
void CheckTables(RunContext& run);

}  // namespace qv
