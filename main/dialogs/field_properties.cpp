#include "main/dialogs/field_properties.h"

#include "main/dialogs/fields/field_dialog.h"
#include "main/tables/rules/field_draft.h"

namespace qv {

bool EditField(Desk& desk, const FieldRow& source_field) {
  FieldDraft draft(desk.library, source_field);
  return FieldDialog(desk, draft).Ask();
}

bool AddCalculatedField(Desk& desk, const TableRow& source_table) {
  FieldDraft draft(desk.library, source_table);
  return FieldDialog(desk, draft).Ask();
}

}  // namespace qv
