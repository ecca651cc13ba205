/*
 * Builds the menus and the toolbar from two tables and keeps their entries in step with the active
 * setup. Each entry runs its command through one handler with the editor as argument. menusupdate
 * looks at the setup as a whole and then calls DestnOutlineRefresh, which looks at the active list
 * and its selection and can also be called alone. While locked_ is set, both return at once, so a
 * refresh during a run cannot enable anything.
 */
#include "main/editor/menus.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include <QMenuBar>
#include <QToolBar>

#include "main/editor/editor.h"
#include "main/editor/mapping_window.h"
#include "main/editor/tool_tips.h"
#include "platform/forms/controls.h"
#include "platform/forms/icons.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kIconPixels = 24;

// The braces stand for the setup alias: with "Job" the first caption becomes "&New Job...".
constexpr std::pair<std::string_view, std::string_view> kAliasCaptions[] = {
    {"mnuNew", "&New {}..."},        {"mnuOpen", "&Open {}..."},
    {"mnuClose", "&Close {}..."},    {"mnuSave", "&Save {}..."},
    {"mnuSaveAs", "Save &As {}..."}, {"mnuVerifySetup", "&Verify {}..."},
    {"mnuRun", "&Run {}..."},
};

constexpr std::pair<ToolButton, std::string_view> kAliasTips[] = {
    {ToolButton::kNew, "Create new {}."},
    {ToolButton::kOpen, "Open existing {}."},
    {ToolButton::kSave, "Save current {}."},
    {ToolButton::kRun, "Run {}."},
    {ToolButton::kStop, "Stop or cancel current transfer."},
};

}  // namespace

Menus::Menus(Editor& editor, QMainWindow& bars) : editor_(editor) {
  AddMenus(bars);
  AddToolbar(bars);
  item("mnuAutoTip").setCheckable(true);
  item("mnuAutoTip").setChecked(true);
  button(ToolButton::kStop).setEnabled(false);

  // The list is built again each time the menu opens, after blank forms have been unloaded, so
  // that they do not appear in it.
  QObject::connect(item("mnuWindow").menu(), &QMenu::aboutToShow, [this] {
    editor_.desk.forms.Handle("mnuWindow_Click", [&] {
      editor_.desk.UnloadBlankForms();
      RefreshWindowList();
    });
  });
}

QAction* Menus::FindByCaption(std::string_view caption) const {
  // Compares the texts as they are now, with the alias filled in and the access key's ampersand
  // included, ignoring case and extra white space. Separators count as "-", so that caption finds
  // the first of them.
  const std::string wanted = ui::FromQt(ui::ToQt(caption).simplified());
  for (const MenuItem& spec : MenuItems()) {
    QAction& action = item(spec.name);
    const std::string shown = action.isSeparator() ? "-" : ui::FromQt(action.text().simplified());
    if (EqualsNoCase(shown, wanted)) return &action;
  }
  return nullptr;
}

void Menus::menusupdate() {
  if (locked_) return;
  const MappingWindow* window = editor_.gSetupForm();
  Enable({"mnuClose", "mnuSaveAs", "mnuVerifySetup", "mnuConfiguration", "mnuInsertTable"},
         window != nullptr);
  Enable("mnuSave", ToolButton::kSave, window && window->setup().unsaved);
  DestnOutlineRefresh();
}

void Menus::DestnOutlineRefresh() {
  if (locked_) return;
  const MappingWindow* window = editor_.gSetupForm();
  const auto has_entries = [&](Side side) { return window && !window->list(side).empty(); };
  // Cut, Copy and Field Properties need a field in the source list. A selected destination field
  // turns these off, but still allows Insert Field and Replacements, which need just a selection
  // on either side.
  const bool in_source = window && window->active_side() == Side::kSource;
  const auto entry = window ? window->list(window->active_side()).Selected() : std::nullopt;
  const bool on_source_field = in_source && entry && !entry->is_branch();

  Enable("mnuCut", ToolButton::kCut, on_source_field);
  Enable("mnuCopy", ToolButton::kCopy, on_source_field);
  Enable("mnuPaste", ToolButton::kPaste, in_source && editor_.gFieldClipboard);
  Enable({"mnuTableProperties"}, entry && entry->is_branch());
  Enable({"mnuFieldProperties"}, on_source_field);
  Enable({"mnuInsertField", "mnuReplacements"}, entry.has_value());
  Enable({"mnuRelationships"}, has_entries(Side::kSource) && has_entries(Side::kDestination));
  Enable({"mnuLink"}, window && window->CanLinkSelection());
}

void Menus::SetupAliasUpdate() {
  const std::string& alias = editor_.desk.settings.gSetupAlias;
  for (const auto& [name, caption] : kAliasCaptions) {
    // Only menu texts treat an ampersand as a mark, so the alias "R&D" becomes "R&&D" here but
    // stays as it is in the tips below.
    ui::SetText(&item(name), ReplaceAll(caption, "{}", ReplaceAll(alias, "&", "&&")));
  }
  for (const auto& [which, tip] : kAliasTips) {
    button(which).setToolTip(ui::ToQt(ReplaceAll(tip, "{}", alias)));
  }
}

void Menus::Lock(bool locked) {
  // Set before the rest, since menusupdate at the end depends on it. When locking, that call does
  // nothing; when unlocking, it takes back what the loops enabled too freely, such as Save for a
  // setup without changes.
  locked_ = locked;
  for (const auto& [name, action] : items_) action->setEnabled(!locked);
  for (QAction* action : buttons_) action->setEnabled(!locked);
  // Stop starts disabled either way and is turned on separately through EnableStopButton. Help
  // works even during a run.
  button(ToolButton::kStop).setEnabled(false);
  button(ToolButton::kHelp).setEnabled(true);
  menusupdate();
}

void Menus::AddMenus(QMainWindow& bars) {
  for (const MenuItem& spec : MenuItems()) {
    QWidget* owner = bars.menuBar();
    // A submenu must come before its own entries in the table, because its action is looked up
    // here as their owner.
    if (!spec.menu.empty()) owner = item(spec.menu).menu();

    QAction* action = nullptr;
    if (spec.caption == "-") {
      action = new QAction(owner);
      action->setSeparator(true);
    } else if (spec.command.run) {
      action = new QAction(ui::ToQt(spec.caption), owner);
      Connect(*action, spec.command);
    } else {
      auto* menu = new QMenu(ui::ToQt(spec.caption), owner);
      QObject::connect(menu, &QMenu::aboutToHide,
                       [this] { editor_.desk.frame().SetStatusLine("Ready"); });
      action = menu->menuAction();
    }
    owner->addAction(items_[spec.name] = ui::Named(spec.name, action));
    // ShowStatusHelp reads this tag when the mouse is over the entry; a menu puts "Ready" back as
    // it hides.
    ui::Tag(action) = fmt::format("tt[{}]", spec.help);
    QObject::connect(action, &QAction::hovered,
                     [this, action] { ShowStatusHelp(editor_.desk, ui::Tag(action)); });
  }
}

void Menus::AddToolbar(QMainWindow& bars) {
  QToolBar* toolbar = ui::Named("TBar1", bars.addToolBar(""));
  toolbar->setMovable(false);
  toolbar->setIconSize({kIconPixels, kIconPixels});
  for (const ToolbarItem& spec : ToolbarItems()) {
    if (spec.starts_group) toolbar->addSeparator();
    QAction* action = toolbar->addAction(ui::SvgIcon(spec.icon), ui::ToQt(spec.tip));
    Connect(*ui::Named(spec.name, action), spec.command);
    buttons_.push_back(action);
  }
}

void Menus::Connect(QAction& action, const Command& command) {
  // The command is copied into the handler, which therefore does not depend on the caller's
  // reference.
  QObject::connect(&action, &QAction::triggered, [this, command] {
    editor_.desk.forms.Handle(command.label, [&] { command.run(editor_); });
  });
}

// A window without a caption, such as the title, is left out: opening the menu closes it.
void Menus::RefreshWindowList() {
  ui::Forms& forms = editor_.desk.forms;
  QMenu& menu = *item("mnuWindow").menu();
  menu.clear();
  // The number grows only for windows that are listed, so skipped ones leave no gap. It is also
  // the access key, and from the tenth on its first digit repeats.
  for (int number = 1; ui::Form * form : forms.Loaded()) {
    if (!form->is_child() || !form->isVisibleTo(forms.workspace) || IsBlank(form->caption())) {
      continue;
    }
    QAction* entry = menu.addAction(
        ui::ToQt(fmt::format("&{} {}", number++, ReplaceAll(form->caption(), "&", "&&"))));
    entry->setCheckable(true);
    entry->setChecked(&form->frame() == forms.workspace->currentSubWindow());
    // With the form as context, Qt drops the connection when the form is destroyed, so an old
    // entry cannot reach a deleted window.
    QObject::connect(entry, &QAction::triggered, form,
                     [form] { form->Handle("mnuWindow_Click", [form] { form->Show(); }); });
  }
}

void Menus::Enable(std::initializer_list<std::string_view> names, bool enabled) {
  for (const std::string_view name : names) item(name).setEnabled(enabled);
}

// For commands that are both in a menu and on the toolbar, so that the two cannot differ.
void Menus::Enable(std::string_view name, ToolButton twin, bool enabled) {
  item(name).setEnabled(enabled);
  button(twin).setEnabled(enabled);
}

}  // namespace qv
