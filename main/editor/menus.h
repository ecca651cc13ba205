// The menu bar and the toolbar of the main window, and which of their commands are on offer.

#pragma once

#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "main/editor/commands.h"

namespace qv {

class Menus {
 public:
  Menus(Editor& editor, QMainWindow& bars);

  QAction& item(std::string_view name) const { return *items_.at(name); }
  QAction& button(ToolButton button) const { return *buttons_[static_cast<size_t>(button)]; }
  // In any case, and however many blanks stand before a key's name. Null when there is none.
  QAction* FindByCaption(std::string_view caption) const;

  // For a change of the active setup.
  void menusupdate();
  // For a change of the selection within it. This leaves alone what a host may have done to the
  // commands that do not depend on the selection.
  void DestnOutlineRefresh();
  void SetupAliasUpdate();

  // While they are locked only Help is left, and Stop for the run to enable.
  void Lock(bool locked);

  // The Window menu lists the child windows at all times: a menu bar does not open a menu that is
  // empty, so a list made only as the menu is about to show would never be seen. The workspace
  // calls this whenever another window comes to the front, opens or closes.
  void RefreshWindowList();

 private:
  void AddMenus(QMainWindow& bars);
  void AddToolbar(QMainWindow& bars);
  void Connect(QAction& action, const Command& command);
  void Enable(std::initializer_list<std::string_view> names, bool enabled);
  void Enable(std::string_view name, ToolButton twin, bool enabled);

  Editor& editor_;
  std::map<std::string_view, QAction*> items_;
  std::vector<QAction*> buttons_;
  bool locked_ = false;
};

}  // namespace qv
