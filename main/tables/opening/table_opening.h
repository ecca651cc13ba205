// The ways in which each kind of table is opened, for OpenTables. What the user has been told of
// ends in Abandoned; every other failure is thrown as it is.

#pragma once

#include <memory>

#include "main/library/rows.h"
#include "main/tables/opening/open_tables.h"
#include "main/tables/table/table_description.h"
#include "main/tables/table/transfer_table.h"

namespace qv {

// A destination is opened for writing during a run, and all else for reading.
std::unique_ptr<TransferTable> OpenLibraryTable(OpenTables& tables, const TableRow& row,
                                                bool primary_source);

// Narrows and sorts the open primary source, where it is a table that can be queried.
void QuerySource(OpenTables& tables, const TableRow& row, TransferTable& source);

// Changes no file.
std::unique_ptr<TransferTable> OpenReader(OpenTables& tables, const TableDescription& table,
                                          FieldHeader fields);

}  // namespace qv
