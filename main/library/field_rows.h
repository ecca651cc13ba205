// Adding, removing and renumbering a setup's fields, with every reference to them kept right. Each
// of these is all or nothing.

#pragma once

#include <string_view>
#include <vector>

#include "main/library/library.h"

namespace qv {

// The longest name of a physical field that a row can hold, in square brackets. A table made
// elsewhere may have longer ones.
inline constexpr size_t kLongestFieldName = 64;
bool FitsFieldRow(std::string_view name);

// Takes the next number of that side from the setup's header.
int IssueFieldOrder(Library& library, std::string_view setup_id, Side side);

// Adds a row for a physical field of the table, under an alias of its own. A name that does not fit
// throws kFieldTooSmall with a text that names the field.
FieldRow SetupFieldAdd(Library& library, const TableRow& table, const db::FieldDef& field);

// Leaves a gap in the numbers until SetupFieldOrderFix closes it.
void SetupFieldRemove(Library& library, Side side, const FieldRow& field);
void SetupFieldOrderFix(Library& library, std::string_view setup_id, Side side);

// Makes these the table's physical fields. One that has a field_order is the stored field of that
// number, and keeps its options, its links and the references to it; one without is added. Stored
// fields that are not among them are removed, and the numbers are then closed up.
void ReplacePhysicalFields(Library& library, const TableRow& table,
                           const std::vector<FieldRow>& fields);

// A source field as the Field Properties dialog stores it. A new one takes the next number; answers
// the row as stored.
FieldRow AddSourceField(Library& library, FieldRow row);
FieldRow SaveSourceField(Library& library, const FieldRow& row);

// Verification: the corrected rows are written over the stored ones, and the removed ones go, with
// the numbers of each side closed up again.
struct SideField {
  Side side;
  FieldRow row;
};
void CorrectFields(Library& library, std::string_view setup_id,
                   const std::vector<SideField>& corrected, const std::vector<SideField>& removed);

// The fields of both sides that are left of a table which is gone.
void DeleteFieldsOfLostTable(Library& library, std::string_view table_id);

}  // namespace qv
