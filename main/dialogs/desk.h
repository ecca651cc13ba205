// What every window is given to be a window: the forms, the services, help, the main window and
// the setup being edited. The library, the open tables and the engine are not here: each is given
// only to the windows that read or change setups, open tables or start a run.

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QPointer>

#include "main/common/services.h"
#include "main/dialogs/main_frame.h"
#include "platform/forms/form.h"
#include "platform/forms/forms.h"
#include "platform/system/guards.h"

namespace qv {

namespace ui {
class HelpViewer;
}

// main/app owns the one instance. While it lives, a handler's failure goes to ErrorFunction.
class Desk {
 public:
  Desk(Services& services, ui::Forms& forms);
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // The editor's main window, or where there is none a frame that does nothing.
  MainFrame& frame();

  void ShowHelp(int context);
  void ShowHelpContents();
  void ShowHelpOnHelp();
  void QuitHelp();

  // Unloads every window but `keep`, the main window and those that are marked to stay.
  void CloseAllForms(const ui::Form* keep = nullptr);
  // Unloads the title window, whose caption is one blank.
  void UnloadBlankForms();

  Services& services;
  Settings& settings;
  User& user;
  HostEvents& host;
  ui::Forms& forms;

  QPointer<ui::Form> gMainForm;  // the main window; in runtime mode the Transfer window

  // The setup that is being edited: that of the active Field Mapping window, which sets it when it
  // becomes active and clears it when it goes; empty when none is.
  const std::string& gSetupId() const { return setup_id_; }
  void EditSetup(std::string setup_id) { setup_id_ = std::move(setup_id); }
  // Another setup until the end of the scope, as while a new one is made or the dictionary kept.
  [[nodiscard]] ScopedValue<std::string> EditingSetup(std::string setup_id) {
    return {setup_id_, std::move(setup_id)};
  }

 private:
  template <class Request>
  void AskHelpViewer(Request request);

  std::string setup_id_;
  MainFrame no_frame_;
  std::unique_ptr<ui::HelpViewer> help_viewer_;
};

}  // namespace qv
