// What start-up, a run and the dialogs need of the main window, which the editor supplies. This
// default does nothing, as is right where the Transfer window stands alone.

#pragma once

#include <string_view>

#include <QAction>

namespace qv {

class MainFrame {
 public:
  virtual ~MainFrame() = default;

  virtual void SetStatusLine(std::string_view /*text*/) {}
  // Makes the menus and the toolbar match the setups that are open.
  virtual void menusupdate() {}

  // Start-up.
  virtual void EnableToolTips(bool /*enabled*/) {}
  virtual void EnableRunItem(bool /*enabled*/) {}
  virtual void SetupAliasUpdate() {}
  // The caption and the About item, which is hidden when the title is disabled.
  virtual void ShowAppName() {}
  // Data Dictionary, User-Defined Functions, Installed Drivers and the separator below them.
  virtual void HideDesignItems() {}
  virtual void ShowTitle() {}

  // A run disables every menu item, the toolbar and the Field Mapping windows. Afterwards they and
  // their buttons are as the editor's state demands, and Stop is disabled.
  virtual void LockForRun() {}
  virtual void UnlockAfterRun() {}
  virtual void EnableStopButton(bool /*enabled*/) {}
  virtual void TableAliasChanged(std::string_view /*setup_id*/) {}
  // Lists the tables and fields of the setup's window anew, where one is open.
  virtual void SetupOutlinesChanged(std::string_view /*setup_id*/) {}

  // What a host program changes. A menu item is found by its caption, in any case; null for none.
  virtual QAction* FindMenuItem(std::string_view /*caption*/) { return nullptr; }
  virtual void ShowToolbarButton(int /*button*/, bool /*visible*/) {}
  // Draws the title window anew, where it is shown.
  virtual void RefreshTitle() {}
};

}  // namespace qv
