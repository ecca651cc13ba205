// The user of a benchmark: nobody is there, and whatever would be put to a user is a failure.
// HomeLibrary opens the library of the home for nobody.

#pragma once

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "main/common/host_events.h"
#include "main/common/run_window.h"
#include "main/common/services.h"
#include "main/common/user.h"
#include "main/library/library.h"
#include "platform/system/path.h"

namespace qv {

// Whatever needs an answer ends the process through Fail. As that never returns, the overrides
// with a result need no return statement. Calls that only show progress or close windows do
// nothing.
class Nobody final : public User {
 public:
  Answer Ask(const Box& box) override { Fail(box.text); }
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view,
                                      std::string_view) override {
    Fail(prompt);
  }
  ErrorResponse ShowError(ErrorReport& report) override { Fail(report.message); }
  std::optional<TableChoice> GetdbTable(const TableChoice&, const TablePrompt&) override {
    Fail("A table is missing.");
  }
  void SetStatusLine(std::string_view) override {}
  void StatusBox(std::string_view) override {}
  void BeginHourglass() override {}
  void EndHourglass() override {}
  void Yield() override {}
  void CloseAllForms() override {}
  void EndProgram() override {}
  void AbandonProgram() override { Fail("The program was abandoned."); }

  [[noreturn]] static void Fail(std::string_view why) {
    fmt::print(stderr, "{}\n", why);
    // Exit does not unwind the stack, so a HomeLibrary in a calling function is not destroyed on
    // this path.
    std::exit(1);
  }
};

struct HomeLibrary {
  // QUORVEL_HOME has to be set, as a null pointer makes no path; the programs check it in main
  // before they get here.
  HomeLibrary() {
    library.Open(Path(std::getenv("QUORVEL_HOME")) / "default.mdb");
    library.OpenSystemFiles();
  }

  // The order of the members counts: `services` is built from the three above it and `library`
  // from `services`. Destruction runs the other way, so the library goes first.
  Nobody nobody;
  RunWindow run_window;
  HostEvents no_host;
  Services services{nobody, run_window, no_host};
  Library library{services};
};

}  // namespace qv
