// All that a run does between its START line and its first record. Whatever stops it is reported
// and throws RunCancelled.

#pragma once

#include "main/engine/run_context.h"
#include "main/tables/transfer_table.h"

namespace qv {

// Tells the host, which may redirect the tables, and sees that they are there.
void StartTransfer(RunContext& run);

// Checks the setup, and only then clears the destinations that are overwritten. Opens every table
// and answers the primary source, with its query.
TransferTable& PrepareTransfer(RunContext& run);

}  // namespace qv
