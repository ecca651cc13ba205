// The one writer of where the current run stands, which every other floor only reads.

#pragma once

#include "main/common/services.h"

namespace qv {

// The engine's hold on the status that `Services::run` shows. Nothing outside the engine uses it:
// the other floors ask for a change with the requests of `Services`.
class RunState {
 public:
  static RunStatus& Of(Services& services) { return services.run_status_; }
};

}  // namespace qv
