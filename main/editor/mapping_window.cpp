/*
 * Shows a setup's source and destination outlines with the grid of links between them, and turns
 * clicks, keys and drops into commands on the library. Refresh reads the header again, then
 * refills both outlines and the grid, and ends by updating the menus. The window that was
 * activated last is editor.setup_form, which the menus read to decide what to enable. Within the
 * window, active_side_ and unlinking_ follow the focus, and SetupButtons derives the state of the
 * buttons from them and from the selections.
 */
#include "main/editor/mapping_window.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include "main/common/tag.h"
#include "main/dialogs/setup_outline.h"
#include "main/editor/field_clipboard.h"
#include "main/editor/items.h"
#include "main/editor/linking.h"
#include "main/editor/running.h"
#include "main/editor/saved_setups.h"
#include "main/library/table_changes.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/layout.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kMappingHelp = 1002;
constexpr QSize kRoomySize(1060, 600);
constexpr int kFirstTop = (50_twips).pixels();
constexpr int kCascadeStep = (400_twips).pixels();

// A button may be as narrow as its caption, where the style would make it wider, so that the window
// fits a small screen.
void FitToCaption(QPushButton* button) {
  // The padding counts once for each side: a caption 50 pixels wide with a margin of 6 and a frame
  // of 2 gives a minimum of 66. A change of caption needs another call, as the width is measured
  // here only once.
  const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  const QStyle& style = *button->style();
  const int padding = style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                      style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  button->setMinimumWidth(caption.width() + 2 * padding);
}

// Selects the next entry that begins with the character, going round.
bool OutlineSearch(ui::Outline& list, std::string_view typed) {
  const auto current = list.Selected();
  const int selected = current ? current->index : -1;
  // Starts behind the selection and ends on the selected entry itself: with five entries and index
  // 3 selected it tries 4, 0, 1, 2, 3. Without a selection, -1 makes it begin at 0. An empty list
  // never enters the loop, so the remainder is not taken by zero.
  for (int step = 1; step <= list.Count(); ++step) {
    const int index = (selected + step) % list.Count();
    const auto entry = list.At(index);
    if (!entry || !StartsWithNoCase(entry->text, typed)) continue;
    list.Select(index);
    return true;
  }
  return false;
}

}  // namespace

// Defined here because the cast needs the complete class. It gives null when no setup form is set
// or the form is of another class.
MappingWindow* Editor::gSetupForm() const {
  return dynamic_cast<MappingWindow*>(setup_form.data());
}

// No least size but what the layout needs: Place makes the window roomy where there is room.
MappingWindow::MappingWindow(Editor& editor, SetupRow setup)
    : Window(editor.desk, {.name = "qvSetup", .tag = "NAME[SETUP]", .frame = ui::Frame::kChild}),
      editor(editor),
      setup_(std::move(setup)) {
  using namespace ui;
  const auto side = [](std::string_view title, const Pane& pane) {
    return Group(title, Column{
                            Grow(pane.list),
                            Row{pane.insert, pane.browse},
                            Row{pane.modify, pane.remove},
                        });
  };
  QSplitter* panes = Panes({
      Grow(side("Source", source_), 1),
      Grow(Group("Links", Column{Grow(grdLinks), Row{cmdLink, Stretch(), cmdRun}}), 2),
      Grow(side("Destination", destination_), 1),
  });
  SetLayout(panes);
  // The Run button is left out here, because Refresh gives it its caption and fits it then.
  for (const Pane* pane : {&source_, &destination_}) {
    for (QPushButton* button : {pane->insert, pane->browse, pane->modify, pane->remove}) {
      FitToCaption(button);
    }
  }
  FitToCaption(cmdLink);

  ConnectPane(Side::kSource);
  ConnectPane(Side::kDestination);
  ConnectLinks();
  OnHelp(nullptr, kMappingHelp);
}

MappingWindow* MappingWindow::Of(const Desk& desk, std::string_view setup_id) {
  for (MappingWindow* window : desk.forms.Loaded<MappingWindow>()) {
    if (window->setup_.setup_id == setup_id) return window;
  }
  return nullptr;
}

SetupIdentity MappingWindow::identity() const {
  return {setup_.setup_id, setup_.setup_name, setup_.transfer_type};
}

void MappingWindow::Focus(Side side) {
  list(side).setFocus();
  NoteActiveList(side);
}

// Both lists need a selection at the same level, so a table cannot be paired with a field.
bool MappingWindow::CanLinkSelection() const {
  const std::optional<Entry> source = source_.list->Selected();
  const std::optional<Entry> destination = destination_.list->Selected();
  return source && destination && source->level == destination->level;
}

TableRow MappingWindow::TableOf(const Entry& entry) const {
  return editor.library.tblTables.Get({{&TableRow::table_id, entry.branch_data}});
}

// A field is found by the setup and its order number, which the entry carries as text; a table's
// entry is found by the id in branch_data.
FieldRow MappingWindow::FieldOf(Side side, const Entry& entry) const {
  return editor.library.Detail(side).Get(
      {{&FieldRow::setup_id, setup_.setup_id}, {&FieldRow::field_order, IntVal(entry.data)}});
}

void MappingWindow::Refresh() {
  // If the setup is no longer in the library, the header from the last time is kept, so the
  // caption and tags still have something to show.
  setup_ = editor.library.FindSetup(setup_.setup_id).value_or(setup_);
  SetCaption("Field Mapping - " + setup_.setup_name);
  AddTag(tag, "SETUPID", setup_.setup_id);
  AddTag(tag, "UNSAVED", setup_.unsaved ? "-1" : "0");
  AddTag(tag, "SETUPNAME", setup_.setup_name);
  ui::SetText(cmdRun, setup_.IsExport() ? "Ex&port..." : "Im&port...");
  FitToCaption(cmdRun);
  RefreshList(Side::kSource);
  RefreshList(Side::kDestination);
  RefreshLinks();
  editor.menus.menusupdate();
}

// Filling the grid also takes the button back to linking, whatever it offered before.
void MappingWindow::RefreshLinks() {
  grdLinks->Fill(editor.library, setup_);
  unlinking_ = false;
  SetupButtons();
}

// Whatever is not the source list counts as the destination, so the grid must be ruled out before
// this is called, as DragDrop does.
Side MappingWindow::SideOf(const QWidget* list) const {
  return list == source_.list ? Side::kSource : Side::kDestination;
}

void MappingWindow::ConnectPane(Side side) {
  const Pane& controls = pane(side);
  const auto on = [&](QPushButton* button, std::string label, Handler handler) {
    OnClick(button, std::move(handler), std::move(label));
  };
  on(controls.insert, "NewItem", [=, this] { NewItem(*this, side, ItemKind::kAsSelected); });
  on(controls.modify, "ModifyItem", [=, this] { ModifyItem(*this, side, ItemKind::kAsSelected); });
  on(controls.remove, "DeleteItem", [=, this] { DeleteItem(*this, side); });
  on(controls.browse, "BrowseIt", [=, this] { BrowseItem(*this, side); });

  ui::Outline* list = controls.list;
  On(list, &QTreeWidget::currentItemChanged, [this] { SetupButtons(); });
  On(list, &QTreeWidget::itemPressed, [=, this] { NoteActiveList(side); });
  // Going through the button keeps its rules: Qt ignores click() on a disabled button, so a double
  // click on a destination field does nothing.
  On(list, &QTreeWidget::itemDoubleClicked, [&controls] { controls.modify->click(); });
  OnKey(list, [=, this](QKeyEvent& key) { return ListKeyDown(side, key); });
  // The focus is only noted. False leaves the event to the list, which needs it too.
  OnEvent(list, QEvent::FocusIn, [=, this](QEvent&) {
    NoteActiveList(side);
    return false;
  });
  for (const auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed}) {
    connect(list, signal, this, [=, this](const QTreeWidgetItem* table) {
      Handle("TableExpand", [&] { TableExpand(side, table); });
    });
  }
}

void MappingWindow::ConnectLinks() {
  // The choice is made at the click, from the same flag that sets the button's caption.
  OnClick(
      cmdLink, [this] { unlinking_ ? DeleteLink(*this) : LinkSelection(*this); }, "LinkIt");
  OnClick(
      cmdRun, [this] { RunFromEditor(*this); }, "RunFromEditor");

  // Only a new selection offers unlinking; clearing the selection leaves the button as it was.
  On(grdLinks, &QTreeWidget::itemSelectionChanged, [this] {
    if (grdLinks->selectionModel()->hasSelection()) OfferUnlink();
  });
  On(
      grdLinks, &QTreeWidget::itemDoubleClicked, [this] { DeleteLink(*this); }, "DeleteLink");
  OnEvent(grdLinks, QEvent::FocusIn, [this](QEvent&) {
    OfferUnlink();
    return false;
  });
  OnKey(grdLinks, [this](QKeyEvent& key) {
    if (key.key() != Qt::Key_Delete) return false;
    Handle("DeleteLink", [this] { DeleteLink(*this); });
    return true;
  });

  auto* drag = new OutlineDrag(*this, {source_.list, destination_.list}, *grdLinks);
  drag->on_drop = [this](const OutlineDrag::Drop& drop) {
    Handle("LinkIt", [&] { DragDrop(drop); });
  };
}

void MappingWindow::Form_Load() {
  const Hourglass hourglass(desk.user);
  // Must come before setup_form is set, since it places this window below the setup that was
  // active until now. Refresh must come after, because the menus it updates read setup_form.
  Place();
  editor.setup_form = this;
  desk.EditSetup(setup_.setup_id);
  Refresh();
  source_.list->setFocus();
  desk.host.EventFormLoad(*this);
}

bool MappingWindow::Form_Unload() {
  bool agreed = true;
  desk.services.Attempt("SetupFormUnload", [&] {
    // A setup that is gone from the library closes without asking the host and without an offer to
    // save.
    if (!editor.library.FindSetup(setup_.setup_id)) return;
    agreed = desk.host.EventCloseTransferSetup(identity());
    // The host's consent comes first, then the offer to save. Save As is disabled while the menus
    // are locked for a run, and so the offer is left out then too.
    if (agreed && setup_.unsaved && !saving && editor.menus.item("mnuSaveAs").isEnabled()) {
      SetupSaveAs(*this, Libraries::kOnlyThis);
    }
    // A run may still be using the open files, so they are closed only when none is going on.
    if (agreed && !editor.runtime.IsRunning()) editor.tables.dvCloseFiles();
  });
  // Closing a window in the background must not clear the setup that is active in another one.
  if (agreed && editor.setup_form == this) {
    editor.setup_form = nullptr;
    desk.EditSetup({});
    editor.menus.menusupdate();
  }
  return agreed;
}

bool MappingWindow::Form_KeyDown(QKeyEvent& key) {
  const auto is = [&](Qt::KeyboardModifier modifier, Qt::Key code) {
    // The keypad flag is masked out so that Ctrl+Insert also works from the number pad. The other
    // modifiers must match exactly: Ctrl+Shift+C is not Ctrl+C.
    return (key.modifiers() & ~Qt::KeypadModifier) == modifier && key.key() == code;
  };
  if (is(Qt::AltModifier, Qt::Key_S)) {
    Focus(Side::kSource);
  } else if (is(Qt::AltModifier, Qt::Key_D)) {
    Focus(Side::kDestination);
  } else if (is(Qt::AltModifier, Qt::Key_K)) {
    grdLinks->setFocus();
  } else if (is(Qt::ControlModifier, Qt::Key_X)) {
    Handle("EditCut", [this] { EditCut(*this); });
  } else if (is(Qt::ControlModifier, Qt::Key_C)) {
    Handle("EditCopy", [this] { EditCopy(*this); });
  } else if (is(Qt::ControlModifier, Qt::Key_V)) {
    Handle("EditPaste", [this] { EditPaste(*this); });
  } else if (is(Qt::ShiftModifier, Qt::Key_Insert)) {
    Handle("NewItem", [this] { NewItem(*this, active_side_, ItemKind::kTable); });
  } else if (is(Qt::ControlModifier, Qt::Key_Insert)) {
    Handle("NewItem", [this] { NewItem(*this, active_side_, ItemKind::kField); });
  } else {
    return false;
  }
  return true;
}

// In the middle, and a step below the setup that was active.
void MappingWindow::Place() {
  const int top = editor.setup_form ? editor.setup_form->frame().y() + kCascadeStep : kFirstTop;
  FormCenterOn(*desk.gMainForm);
  const QSize room = frame().parentWidget()->size();
  const QSize free = room - QSize(2 * kFirstTop, top + kFirstTop);
  // The roomy size is cut to the free space and then raised to the layout's minimum, so in a small
  // workspace the minimum wins and the window may reach beyond the edge.
  frame().resize(kRoomySize.boundedTo(free).expandedTo(frame().minimumSizeHint()));
  // Uses the width after resizing: a window 1060 wide in a workspace 1400 wide goes to x = 170. In
  // a narrower workspace it starts at 0, which keeps its left edge in view.
  frame().move(std::max((room.width() - frame().width()) / 2, 0), top);
}

void MappingWindow::SetupActivate() {
  editor.setup_form = this;
  desk.EditSetup(setup_.setup_id);
  // The active setup is noted even during a run, but choosing the run setup, updating the menus
  // and telling the host wait for a later activation.
  if (editor.runtime.IsBusy()) return;
  desk.services.ChooseRunSetup({});
  editor.menus.menusupdate();
  desk.host.EventActivateTransferSetup(identity());
}

void MappingWindow::RefreshList(Side side) {
  ui::Outline& outline = list(side);
  // Taken before the outline is filled again, because the entries and the scroll position may
  // change with it.
  const std::optional<Entry> before = outline.Selected();
  const int top = outline.verticalScrollBar()->value();
  desk.services.Step("OutlineRefresh: " + ui::Tag(&outline),
                     [&] { OutlineRefresh(editor.library, setup_.setup_id, side, outline); });
  if (!before) return;
  for (const Entry& entry : outline.Entries()) {
    // Compared by table, level and field instead of by index, since rows may have moved: a field
    // at index 7 is found at 8 after an insertion above it. If the entry is gone, nothing is
    // selected here.
    if (entry.branch_data != before->branch_data || entry.level != before->level) continue;
    if (entry.data != before->data) continue;
    outline.verticalScrollBar()->setValue(top);
    return outline.Select(entry.index);
  }
}

void MappingWindow::NoteActiveList(Side side) {
  active_side_ = side;
  unlinking_ = false;
  SetupButtons();
}

void MappingWindow::SetupButtons() {
  for (const Side side : {Side::kSource, Side::kDestination}) {
    const Pane& controls = pane(side);
    const std::optional<Entry> entry = controls.list->Selected();
    // A destination's fields are changed in its Table Structure dialog.
    const bool fixed = side == Side::kDestination && entry && !entry->is_branch();
    controls.insert->setEnabled(!fixed);
    controls.modify->setEnabled(!fixed && !controls.list->empty());
    controls.browse->setEnabled(!controls.list->empty());
    controls.remove->setEnabled(!controls.list->empty());
  }
  ui::SetText(cmdLink, unlinking_ ? "&Unlink Fields" : "&Link Fields");
  cmdLink->setEnabled(unlinking_ || CanLinkSelection());
  // The menus depend on the same selections as the buttons, so they are brought up to date
  // together.
  editor.menus.DestnOutlineRefresh();
}

// When the grid gives no links, the button stays with linking.
void MappingWindow::OfferUnlink() {
  unlinking_ = !grdLinks->links().empty();
  SetupButtons();
}

bool MappingWindow::ListKeyDown(Side side, const QKeyEvent& key) {
  const Pane& controls = pane(side);
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The key counts as handled even if the button is disabled and the click does nothing.
      controls.modify->click();
      return true;
    case Qt::Key_Insert:
      controls.insert->click();
      return true;
    case Qt::Key_Delete:
      controls.remove->click();
      return true;
    default:
      // Control combinations give unprintable text and Alt is excluded, so neither starts a search
      // and shortcuts such as Ctrl+C or Alt+S are left for others to handle.
      const bool typed = !key.text().isEmpty() && key.text().front().isPrint() &&
                         !key.modifiers().testFlag(Qt::AltModifier);
      return typed && OutlineSearch(*controls.list, ui::FromQt(key.text()));
  }
}

void MappingWindow::TableExpand(Side side, const QTreeWidgetItem* table) {
  const std::optional<Entry> found = list(side).EntryOf(table);
  if (!found) return;
  const Entry& entry = *found;
  try {
    SetTableExpanded(editor.library, entry.branch_data, entry.expanded);
  } catch (const Error&) {
    // A library that cannot be written to can still be looked at.
  }
}

void MappingWindow::DragDrop(const OutlineDrag::Drop& drop) {
  const bool relates = drop.button == Qt::RightButton;
  // The grid takes drops only to explain where they belong; SideOf would otherwise take it for the
  // destination list.
  if (drop.onto == grdLinks) {
    return desk.user.ShowMessage(
        relates ? "To relate tables, you should drag a field from one table to a field in another "
                  "table."
                : "To link fields, you should drag items from the source window at left to the "
                  "destination window at the right.",
        Icon::kInformation);
  }
  // The window becomes the active setup before the command runs, so that the menus and the desk
  // refer to the setup being changed.
  SetupActivate();
  LinkIt(*this, {.from = SideOf(drop.from),
                 .onto = SideOf(drop.onto),
                 .target = drop.target,
                 .relates = relates});
}

}  // namespace qv
