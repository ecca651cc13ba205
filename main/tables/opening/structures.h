// Making and copying the structure of engine tables. Each of these is all or nothing: after a
// failure, of which the user has been told, the answer is false and the old table is as it was.
// Text files and worksheets have no structure, so for them there is nothing to do.

#pragma once

#include <span>

#include "main/common/table_choice.h"
#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"

namespace qv {

// Makes the table, empty, from the field rows. It takes the place of one that is there, indexes
// and all, so an overwrite need not delete that first. A missing database of our own format is
// made.
bool BuildStructure(OpenTables& tables, const TableRow& table, std::span<const FieldRow> fields);
// Builds a destination that is about to be opened from all its rows, unless it is there.
bool ProvideDestination(OpenTables& tables, const TableRow& table);

// Makes an empty table with the source's fields, in the types of the destination's driver. A table
// that is copied onto itself is emptied and keeps all else.
bool CopyStructure(OpenTables& tables, const TableLocation& source,
                   const TableLocation& destination, bool copy_indexes);

}  // namespace qv
