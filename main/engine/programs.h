// The programs that a setup starts before and after its transfer.

#pragma once

#include "main/engine/run_context.h"

namespace qv {

// Unless it is running already. One that is missing or does not start cancels the run.
void RunProgramBefore(RunContext& run);

// After a cancelled run the user is asked first.
void RunProgramAfter(RunContext& run, bool cancelled);

}  // namespace qv
