/*
 * A copy keeps only the ids and the alias of the selected entry, and a paste looks the source
 * field up again by them, so it repeats the field as it is stored by then. The key lives in the
 * Editor, which the Field Mapping windows share, so a paste first checks that the key names a
 * source field of this window's own setup.
 */
#include "main/editor/field_clipboard.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/editor/items.h"
#include "main/editor/mapping_window.h"
#include "main/library/links.h"

namespace qv {

void EditCut(MappingWindow& window) {
  if (!window.editor.menus.item("mnuCut").isEnabled()) return;
  // The copy comes first because it reads the selected entry, which the deletion may remove.
  EditCopy(window);
  DeleteItem(window, window.active_side());
}

void EditCopy(MappingWindow& window) {
  Editor& editor = window.editor;
  const Side side = window.active_side();
  const auto entry = window.list(side).Selected();
  if (!entry || !editor.menus.item("mnuCopy").isEnabled()) return;
  // The list shows an alias in its own capitals; the key holds it as stored.
  const bool is_field = !entry->is_branch();
  editor.gFieldClipboard = {
      .is_source_field = side == Side::kSource && is_field,
      .setup_id = window.setup().setup_id,
      .table_id = entry->branch_data,
      .field_alias = is_field ? window.FieldOf(side, *entry).field_alias : entry->text};
  editor.menus.DestnOutlineRefresh();
}

void EditPaste(MappingWindow& window) {
  Desk& desk = window.desk;
  std::optional<ClipboardKey>& key = window.editor.gFieldClipboard;
  if (!key) return;
  if (window.active_side() != Side::kSource || !key->is_source_field) {
    return desk.user.ShowMessage("Sorry, you may only make copies of source fields.");
  }
  if (key->setup_id != window.setup().setup_id) {
    return desk.user.ShowMessage(fmt::format(
        "Sorry, you may not copy fields from one {} to another.", desk.settings.gSetupAlias));
  }
  const auto field =
      window.editor.library.tblSourceDetail.Find({{&FieldRow::setup_id, key->setup_id},
                                                  {&FieldRow::table_id, key->table_id},
                                                  {&FieldRow::field_alias, key->field_alias}});
  if (field) return PasteField(window, *field);
  // No row answers to the key any more, as after the field got another alias, so the clipboard is
  // emptied.
  key.reset();
  window.editor.menus.DestnOutlineRefresh();
}

void PasteField(MappingWindow& window, const FieldRow& source_field) {
  const FieldRow copy = AddCalculatedCopy(window.editor.library, source_field);
  window.Refresh();
  ui::Outline& list = window.list(Side::kSource);
  // The copy is found by its number as text: field_order 12 matches the entry whose data is "12".
  // Branches are skipped because their data is a table's id.
  for (const ui::Outline::Entry& entry : list.Entries()) {
    if (!entry.is_branch() && entry.data == std::to_string(copy.field_order)) {
      list.Select(entry.index);
    }
  }
}

}  // namespace qv
