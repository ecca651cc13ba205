// The connection to the window system, which a process makes once and before any window.

#pragma once

#include <memory>

#include <QApplication>

namespace qv::ui {

class Application {
 public:
  // Where the environment names no display, the windows are offscreen.
  Application();

  bool has_display() const { return has_display_; }

 private:
  const bool has_display_;
  int argument_count_;  // Qt keeps a reference
  std::unique_ptr<QApplication> application_;
};

}  // namespace qv::ui
