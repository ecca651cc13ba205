// The editor's main window: menus, toolbar and status bar around the windows that the user works
// in.

#pragma once

#include <string_view>

#include <QLabel>
#include <QMainWindow>

#include "main/dialogs/main_frame.h"
#include "main/dialogs/window.h"
#include "main/editor/editor.h"
#include "main/editor/tool_tips.h"
#include "main/runtime/runtime.h"
#include "platform/forms/controls.h"

namespace qv {

// Loading it makes it the desk's gMainForm. It is unloaded only when the program ends.
class MainWindow : public Window, public MainFrame {
 public:
  MainWindow(Desk& desk, OpenTables& tables, Runtime& runtime);

  void SetStatusLine(std::string_view text) override;
  void menusupdate() override { editor_.menus.menusupdate(); }

  void EnableToolTips(bool enabled) override;
  void EnableRunItem(bool enabled) override;
  void SetupAliasUpdate() override { editor_.menus.SetupAliasUpdate(); }
  void ShowAppName() override;
  void HideDesignItems() override;
  void ShowTitle() override;

  void LockForRun() override { Lock(true); }
  void UnlockAfterRun() override { Lock(false); }
  void EnableStopButton(bool enabled) override;
  void TableAliasChanged(std::string_view setup_id) override;
  void SetupOutlinesChanged(std::string_view setup_id) override { TableAliasChanged(setup_id); }

  QAction* FindMenuItem(std::string_view caption) override;
  void ShowToolbarButton(int button, bool visible) override;
  void RefreshTitle() override;

 private:
  void Form_Load() override;
  void Form_Activate() override;
  bool Form_Unload() override;
  bool Form_KeyDown(QKeyEvent& key) override;

  void Lock(bool locked);

  QMainWindow* bars_ = new QMainWindow;
  QLabel* Statusbar = ui::Label("Statusbar", "Loading...");
  ToolTips KXToolTip1{desk};
  Editor editor_;
};

}  // namespace qv
