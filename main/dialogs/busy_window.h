// The one-line "please wait" window. The pointer is the hourglass for as long as it is loaded.

#pragma once

#include <string_view>

#include "main/dialogs/window.h"
#include "platform/forms/controls.h"

namespace qv {

class BusyWindow : public Window {
 public:
  explicit BusyWindow(Desk& desk);

  // Shows the window with the text at once; "OFF" closes it.
  static void StatusBox(Desk& desk, std::string_view text);

 private:
  void Form_Load() override;
  bool Form_Unload() override;

  QLabel* lblMessage = ui::Label("label1");
};

}  // namespace qv
