/*
 * Builds the command that runs the program in this object's own folders, and runs it. Start and
 * Furnish both go through CommandFor, so a change to the environment there reaches both.
 */
#include "tests/support/installation.h"

#include <gtest/gtest.h>

namespace qv::test {

Command Installation::CommandFor(const std::string& command_text) const {
  return {.arguments = {BinDir() / "QUORVL", command_text},
          .environment = {{"QUORVEL_HOME", home.path()},
                          {"XDG_RUNTIME_DIR", runtime.path()},
                          {"TEMP", runtime.path()},
                          {"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"QT_QPA_PLATFORM", std::nullopt}}};
}

Finished Installation::Start(const std::string& command_text) const {
  return Run(CommandFor(command_text));
}

void Installation::Furnish() const {
  // The editor without a display has nothing to do, and ends at once.
  const Finished finished = Start("[CLOSE]");
  // A failed ASSERT returns from Furnish only; the calling test goes on.
  ASSERT_EQ(finished.status, 0) << finished.err;
}

}  // namespace qv::test
