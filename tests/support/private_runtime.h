// A runtime directory of the test's own: its own socket names, daemon, bridge and first copy.

#pragma once

#include <optional>
#include <string>

#include "tests/support/places.h"

namespace qv::test {

// It holds for this process and for the programs that it starts. Declare it before them and before
// any control: at its end it ends this process's net instance, waits for the daemon and the bridge
// to go, and fails the test when they stay.
class PrivateRuntime {
 public:
  PrivateRuntime();
  ~PrivateRuntime();

  // The value of XDG_RUNTIME_DIR.
  const std::string& path() const { return folder_.path(); }

  bool DaemonIsRunning() const;
  bool BridgeIsRunning() const;
  // Waits until some program has the socket open; false when none does.
  bool AwaitSocket(const std::string& name) const;

  // Does what the end of this process would do to its net instance, if it has one.
  void EndNetInstance() const;

 private:
  TempDir folder_;
  std::optional<std::string> before_;
};

}  // namespace qv::test
