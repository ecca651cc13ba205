/*
 * Runs one program at a time inside the test process, turning its exit into an exception that
 * Start catches after noting the status.
 */
#include "tests/support/program/program_fixture.h"

#include <cstdlib>

namespace qv::test {

ProgramFixture::ProgramFixture() {
  setenv("TEMP", runtime_directory_.path().c_str(), /*replace=*/1);
}

ProgramFixture::~ProgramFixture() {
  // The program goes while its home, its runtime directory and TEMP still exist.
  program_.reset();
  std::filesystem::current_path(current_directory_);
  unsetenv("TEMP");
}

void ProgramFixture::Start(const std::string& command_text) {
  program_.reset();
  exit_status_.reset();
  // Throwing leaves Main from any depth, yet program_ stays for the test to look at.
  const auto exit = [this](int status) {
    exit_status_ = status;
    throw ProgramEnded();
  };
  program_ = std::make_unique<Program>(Launch{.command_line = command_text,
                                              .home = home.path(),
                                              .system_directory = BinDir().string(),
                                              .exit = exit});
  try {
    program_->Main();
  } catch (const ProgramEnded&) {
    // The status has been noted.
  }
}

}  // namespace qv::test
