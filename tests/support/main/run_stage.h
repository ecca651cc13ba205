// For the tests of the floors below the engine, which must find a run under way without one.

#pragma once

#include "main/common/services.h"

namespace qv::test {

// Writes the run's status as the engine would.
struct RunStage {
  static RunStatus& Of(Services& services) { return services.run_status_; }
};

}  // namespace qv::test
