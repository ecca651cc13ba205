// The built program in a private home and runtime directory, without a display.

#pragma once

#include <string>

#include "tests/support/command.h"
#include "tests/support/places.h"
#include "tests/support/private_runtime.h"

namespace qv::test {

class Installation {
 public:
  // For a Child, or to be changed first. The first start furnishes the home.
  Command CommandFor(const std::string& command_text) const;
  Finished Start(const std::string& command_text) const;
  // A start that does nothing else, and must succeed.
  void Furnish() const;

  std::string library() const { return home / "default.mdb"; }

  TempDir home;
  PrivateRuntime runtime;  // also the program's temporary directory
};

}  // namespace qv::test
