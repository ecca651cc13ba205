// The Field Mapping window of one setup: its source tables, its destination tables, and the links
// between their fields. It shows the library's rows and hands each gesture to a command.

#pragma once

#include <string>
#include <string_view>

#include "main/dialogs/window.h"
#include "main/editor/editor.h"
#include "main/editor/link_grid.h"
#include "main/editor/outline_drag.h"
#include "main/library/rows.h"
#include "platform/forms/controls.h"
#include "platform/forms/outline.h"

namespace qv {

class MappingWindow : public Window {
 public:
  using Entry = ui::Outline::Entry;

  MappingWindow(Editor& editor, SetupRow setup);
  // Null when the setup has no window.
  static MappingWindow* Of(const Desk& desk, std::string_view setup_id);

  using Window::desk;
  Editor& editor;

  // The header as it was at the last Refresh.
  const SetupRow& setup() const { return setup_; }
  SetupIdentity identity() const;

  ui::Outline& list(Side side) const { return *pane(side).list; }
  LinkGrid& grid() const { return *grdLinks; }
  // The list that had the focus last, to which the Edit and Insert commands apply.
  Side active_side() const { return active_side_; }
  void Focus(Side side);
  bool CanLinkSelection() const;

  // The rows behind an entry. Both throw when the row has gone.
  TableRow TableOf(const Entry& entry) const;
  FieldRow FieldOf(Side side, const Entry& entry) const;

  // Shows everything as the library has it now. What was selected in the lists stays so.
  void Refresh();
  void RefreshLinks();

  // While the setup is being saved, closing the window does not offer to save it.
  bool saving = false;

 private:
  struct Pane {
    ui::Outline* list;
    QPushButton* insert;
    QPushButton* browse;
    QPushButton* modify;
    QPushButton* remove;
  };

  const Pane& pane(Side side) const { return side == Side::kSource ? source_ : destination_; }
  Side SideOf(const QWidget* list) const;
  void ConnectPane(Side side);
  void ConnectLinks();

  void Form_Load() override;
  void Form_Activate() override { SetupActivate(); }
  bool Form_Unload() override;
  bool Form_KeyDown(QKeyEvent& key) override;

  void Place();
  void SetupActivate();
  void RefreshList(Side side);
  void NoteActiveList(Side side);
  void SetupButtons();
  void OfferUnlink();
  bool ListKeyDown(Side side, const QKeyEvent& key);
  void TableExpand(Side side, const QTreeWidgetItem* table);
  void DragDrop(const OutlineDrag::Drop& drop);

  SetupRow setup_;
  Side active_side_ = Side::kSource;
  bool unlinking_ = false;  // what the Link button does

  const Pane source_{new ui::Outline("Outline1", "OUTLINE1"), ui::Button("cmdNew", "Insert..."),
                     ui::Button("cmdBrowse", "&Browse..."), ui::Button("cmdModify", "&Modify..."),
                     ui::Button("cmdRemove", "Delete")};
  const Pane destination_{
      new ui::Outline("Outline2", "OUTLINE2"), ui::Button("cmdNew2", "Insert..."),
      ui::Button("cmdBrowse2", "Br&owse..."), ui::Button("cmdModify2", "Modif&y..."),
      ui::Button("cmdRemove2", "Delete")};
  LinkGrid* grdLinks = new LinkGrid;
  QPushButton* cmdLink = ui::Button("cmdLink", "&Link Fields");
  QPushButton* cmdRun = ui::Button("cmdRun", "Ex&port...");
};

}  // namespace qv
