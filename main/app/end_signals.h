// SIGINT and SIGTERM as input for the message loop. The same signal a second time kills at once.

#pragma once

#include "platform/tasks/descriptor.h"

namespace qv {

// A process has one.
class EndSignals {
 public:
  EndSignals();

  // Readable from when a signal has come until it is taken.
  int descriptor() const { return event_.get(); }
  void Take() const;

 private:
  Descriptor event_;
};

}  // namespace qv
