/*
 * Fills an outline control with the tables of one side of a setup, as OutlineLines reads them, and
 * with their fields unless the tag forbids it.
 */
#include "main/dialogs/setup_outline.h"

#include <string>
#include <vector>

#include "main/common/tag.h"
#include "main/tables/rules/outline.h"
#include "platform/forms/controls.h"

namespace qv {

void OutlineRefresh(Library& library, std::string_view setup_id, Side side, ui::Outline& outline) {
  const Hourglass hourglass(library.services().user);
  // Read before the clearing, so that the old entries stay if this throws.
  const std::vector<OutlineTable> tables = OutlineLines(library, setup_id, side);
  const bool with_fields = !HasFlag(ui::Tag(&outline), "NOFIELDS");
  outline.Clear();
  for (const OutlineTable& table : tables) {
    outline.AddBranch(table.text, table.table_id, table.expanded);
    if (!with_fields) continue;
    for (const OutlineField& field : table.fields) {
      outline.AddLeaf(field.text, std::to_string(field.field_order));
    }
  }
  outline.Select(0);
}

}  // namespace qv
