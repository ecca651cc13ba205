// The title that greets the user, and that Help / About shows again. A host may put its own there.

#pragma once

#include "main/dialogs/window.h"
#include "platform/forms/controls.h"

namespace qv {

class TitleWindow : public Window {
 public:
  explicit TitleWindow(Desk& desk);

  // Shows it with the titles as the settings have them now.
  void Present();

 private:
  QLabel* imgProgramIcon;
  QLabel* Title = ui::Label("Title");
  QLabel* SubTitle = ui::Label("SubTitle");
  QLabel* version = ui::Label("version");
  QLabel* lblMakers = ui::Label("Label1", "Made by the Quorvel developers.");
  QLabel* lblEngines =
      ui::Label("Label3", "Tables are kept by SQLite; servers are reached by ODBC.");
};

}  // namespace qv
