// The whole program within the test's own process, in a private home, for tests that click:
//
//   ProgramFixture program;
//   program.Start();
//   SetupBuilder setup(program.library(), "ORDERS");
//   Click(program.main_window(), "mnuOpen");

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "main/app/program.h"
#include "tests/support/places.h"
#include "tests/support/private_runtime.h"

namespace qv::test {

class ProgramFixture {
 public:
  // Thrown where the process would end. Start and the handlers of windows keep it to themselves.
  struct ProgramEnded {};

  ProgramFixture();
  ~ProgramFixture();

  // Runs the start-up and the command text. The first start furnishes the home; a later one takes
  // the place of the program that is running.
  void Start(const std::string& command_text = "");

  Desk& desk() { return program_->desk(); }
  Runtime& runtime() { return program_->runtime(); }
  OpenTables& tables() { return program_->tables(); }
  Library& library() { return program_->library(); }
  ui::Form& main_window() { return *desk().gMainForm; }

  // None while the program is running.
  std::optional<int> exit_status() const { return exit_status_; }

  TempDir home;

 private:
  PrivateRuntime runtime_directory_;
  const std::filesystem::path current_directory_ = std::filesystem::current_path();
  std::optional<int> exit_status_;
  std::unique_ptr<Program> program_;
};

}  // namespace qv::test
