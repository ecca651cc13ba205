// QUORVL [command text]

#include <cstdio>
#include <cstdlib>

#include "main/app/end_signals.h"
#include "main/app/program.h"
#include "platform/forms/application.h"
#include "platform/system/directories.h"
#include "platform/system/failure_seam.h"
#include "platform/system/text.h"

namespace {

// The end may come from within any handler, and all that must be closed has been by now.
[[noreturn]] void ExitProcess(int status) {
  std::fflush(nullptr);
  qv::seam::PowerCutAtTheEnd();
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) try {
  const qv::EndSignals end_signals;
  const qv::ui::Application application;
  qv::Program program({.command_line = qv::Join({argv + 1, argv + argc}, " "),
                       .program_name = qv::Path(argv[0]).Stem(),
                       .home = qv::HomeDirectory(),
                       .system_directory = qv::SystemDirectory(),
                       .has_display = application.has_display(),
                       .exit = ExitProcess});
  qv::ui::Forms& forms = program.desk().forms;
  const auto watch = forms.Watch(end_signals.descriptor(), "EndProgram", [&] {
    end_signals.Take();
    program.runtime().End();
  });
  program.Main();
  forms.ServeUntil([] { return false; });
} catch (const std::exception& failure) {
  std::fprintf(stderr, "Quorvel: %s\n", failure.what());
  return EXIT_FAILURE;
}
