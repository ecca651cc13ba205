// All that a run does between its START line and its first record. Whatever stops it is reported
// and throws RunCancelled.

#pragma once

#include "main/engine/overwrite.h"
#include "main/engine/run_context.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// Tells the host, which may redirect the tables, and sees that they are there.
void StartTransfer(RunContext& run);

// Checks the setup, and asks whether the destinations that are overwritten may be; they are opened
// as they stand, and cleared only once the source is known to have records. Opens every table and
// answers the primary source, with its query.
TransferTable& PrepareTransfer(RunContext& run, Overwrites& overwrites);

}  // namespace qv
