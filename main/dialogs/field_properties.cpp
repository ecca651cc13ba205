/*
 * Edits or adds one field: each call builds a FieldDraft, whose constructor is picked by the row
 * type, runs FieldDialog on it and answers true for OK.
 */
#include "main/dialogs/field_properties.h"

#include "main/dialogs/fields/field_dialog.h"
#include "main/tables/rules/field_draft.h"

namespace qv {

bool EditField(Desk& desk, Library& library, const FieldRow& source_field) {
  FieldDraft draft(library, source_field);
  return FieldDialog(desk, library, draft).Ask();
}

bool AddCalculatedField(Desk& desk, Library& library, const TableRow& source_table) {
  FieldDraft draft(library, source_table);
  return FieldDialog(desk, library, draft).Ask();
}

}  // namespace qv
