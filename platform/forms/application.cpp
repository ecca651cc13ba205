#include "platform/forms/application.h"

#include <cstdio>

#include "platform/system/directories.h"

namespace qv::ui {
namespace {

// Qt never sees the real command line, which is the program's own. The arguments that ask for
// offscreen windows, unlike a variable, are not passed on to the programs that this one starts.
const char* arguments[] = {"quorvel", "-platform", "offscreen", nullptr};

bool EnvironmentNamesDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!Environment(variable).empty()) return true;
  }
  return false;
}

// Standard error is for the program's messages, not for what Qt misses where there is no desktop.
void PrintQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (message.startsWith("This plugin does not support") || message.contains("QStandardPaths:")) {
    return;
  }
  std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

}  // namespace

Application::Application()
    : has_display_(EnvironmentNamesDisplay()), argument_count_(has_display_ ? 1 : 3) {
  qInstallMessageHandler(PrintQtMessage);
  application_ = std::make_unique<QApplication>(argument_count_, const_cast<char**>(arguments));
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace qv::ui
