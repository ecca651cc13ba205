// Where the fields of a table that is being defined come from: the table itself, the library, a
// template in the dictionary, or another table on which it is based.

#pragma once

#include <string_view>

#include "main/library/library.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/structure/structure_row.h"

namespace qv {

// These two throw Abandoned, after a message, when the library has no such rows.
StructureRows StoredFields(const Library& library, const TableRow& table);
// Without the fields that the dictionary leaves out, unless `by_position`: the columns of a file
// that is read by position must all be there.
StructureRows TemplateFields(const Library& library, std::string_view template_id,
                             bool by_position);

// As the table has them; a text file as its TEXT.INI section says, or else as it looks. None after
// a failure, of which the user has been told.
StructureRows OwnFields(OpenTables& tables, const TableRow& table);
// As a text file looks in the table's layout, whatever TEXT.INI says.
StructureRows SampledFields(OpenTables& tables, const TableRow& table);
// Drops rows, or adds sampled ones, until there are as many as a delimited file has columns.
void FitToColumns(OpenTables& tables, const TableRow& table, StructureRows& rows);
// Names the fields after the file's first line.
void NameFromFirstRow(OpenTables& tables, const TableRow& table, StructureRows& rows);

// Makes the aliases valid for a driver, and different from each other.
void ConvertAliases(StructureRows& rows, std::string_view connect);
// Turns the fields of a table of the `from` driver into ones that `table` can have.
void ConvertFields(const Library& library, StructureRows& rows, std::string_view from,
                   const TableRow& table);

}  // namespace qv
