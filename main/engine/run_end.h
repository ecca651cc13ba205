// The end of every run, however it came about.

#pragma once

#include <cstdint>
#include <string>

#include "main/engine/commits.h"
#include "main/engine/run_context.h"

namespace qv {

struct RunResult {
  enum class Status {
    kCompleted,
    kNoRecords,  // logged as cancelled, but to the user, the host and the shell it has completed
    kCancelled,
  };

  bool cancelled() const { return status == Status::kCancelled; }

  Status status = Status::kCancelled;
  std::string message;              // for the log
  int64_t deleted_records = 0;      // those that the source holds but has marked as deleted
  bool reached_the_tables = false;  // only then is there call for the program after the transfer
};

// Commits and closes, and only then writes the END line; tells the host and the user, starts the
// program that is to follow and gives the windows back. True when the run has completed.
bool RuntimeClose(RunContext& run, Commits& commits, RunResult result);

}  // namespace qv
