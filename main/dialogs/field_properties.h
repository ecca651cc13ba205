// The Field Properties dialog. Both calls answer whether the library was changed.

#pragma once

#include "main/dialogs/desk.h"
#include "main/library/rows.h"

namespace qv {

class Library;

bool EditField(Desk& desk, Library& library, const FieldRow& source_field);
bool AddCalculatedField(Desk& desk, Library& library, const TableRow& source_table);

}  // namespace qv
