// Where the current run stands, for every floor that reports on it or takes part in it.

#pragma once

#include <cstdint>
#include <string>

namespace qv {

struct RunStatus {
  std::string gRunSetupId;  // chosen in the Transfer window; empty when none is
  bool gBatchRun = false;   // a run list of more than one setup is being carried out
  bool gInTransfer = false;
  bool gInTransaction = false;
  int64_t gRecordNo = 0;
  int64_t gRecordCount = 0;

  std::string gCurrentEvent;     // the host event under way
  std::string gDataRequestMode;  // "T" during a run, "B" while browsing

  // The run stops when it has finished the current record. With `confirm_cancel` it asks first.
  bool cancel_requested = false;
  bool confirm_cancel = false;
  std::string cancel_reason;  // for the log
};

}  // namespace qv
