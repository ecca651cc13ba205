// Where the current run stands, for every floor that reports on it or takes part in it. The engine
// writes it; `Services::run` shows it to the others, who change it only by the requests of
// `Services`.

#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The transaction that a run keeps open, as the run's own commits keep it: destinations are durable
// before a source's deletes are.
class RunTransaction {
 public:
  // Commits what the run has done so far and begins anew, to free the memory that the transaction
  // holds. False when the run cannot commit now (a worksheet not yet saved would lose the records
  // that the source deletes) or has done so too often; a commit that fails cancels the run.
  virtual bool CommitToFreeMemory() = 0;

 protected:
  ~RunTransaction() = default;
};

struct RunStatus {
  std::string gRunSetupId;  // chosen in the Transfer window; empty when none is
  bool gBatchRun = false;   // a run list of more than one setup is being carried out
  bool gInTransfer = false;
  bool gInTransaction = false;
  RunTransaction* transaction = nullptr;  // while a run's transaction is open
  int64_t gRecordNo = 0;
  int64_t gRecordCount = 0;
  int64_t batch_exceptions = 0;  // logged by the runs of the batch so far

  std::string gCurrentEvent;     // the host event under way
  std::string gDataRequestMode;  // "T" during a run, "B" while browsing

  // The run stops when it has finished the current record. With `confirm_cancel` it asks first.
  bool cancel_requested = false;
  bool confirm_cancel = false;
  std::string cancel_reason;  // for the log
};

}  // namespace qv
