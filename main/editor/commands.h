// Every command of the main window: where the menus and the toolbar show it, and what it does.

#pragma once

#include <span>
#include <string_view>

namespace qv {

struct Editor;

struct Command {
  std::string_view label;  // under which a failure is reported
  void (*run)(Editor&) = nullptr;
};

// An item without a command is a menu, or with the caption "-" a separator.
struct MenuItem {
  std::string_view menu;  // empty for the menu bar
  std::string_view name;
  std::string_view caption;  // a key's name follows a tab
  std::string_view help;
  Command command;
};

// In the order of the toolbar; a host knows the buttons by these numbers.
enum class ToolButton { kNew, kOpen, kSave, kCut, kCopy, kPaste, kRun, kStop, kHelp };

struct ToolbarItem {
  std::string_view name;
  std::string_view tip;
  std::string_view icon;  // SVG shapes
  Command command;
  bool starts_group = false;
};

std::span<const MenuItem> MenuItems();
std::span<const ToolbarItem> ToolbarItems();

}  // namespace qv
