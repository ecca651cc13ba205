// Clearing the destinations of a setup's overwrite relations.

#pragma once

#include <vector>

#include "main/engine/run_context.h"

namespace qv {

// Every question is asked, every source is seen to hold the fields that the run reads, and every
// table that is emptied in place the fields that it is given, before anything is cleared. Nothing
// is cleared until the source is known to have records to take the place of what the destinations
// hold: a move that is run again finds its source empty, and its destination then holds the only
// copy. A No or a failure cancels the run.
class Overwrites {
 public:
  struct Overwrite {
    TableRow table;
    bool exists = false;
  };

  // Asks, where that is called for, whether each destination may be replaced, and checks the
  // fields.
  static Overwrites Permit(RunContext& run);

  bool empty() const { return permitted_.empty(); }

  // Empties each destination that the run has opened as it stood, and opens it again.
  void Clear(RunContext& run) const;

 private:
  std::vector<Overwrite> permitted_;
};

}  // namespace qv
