// Opens the table that is to be browsed, and says why when it cannot be.

#pragma once

#include "main/dialogs/browse.h"
#include "main/tables/browse/row_cache.h"

namespace qv {

// With `query`, only the records that the table's selection rule selects. What the user has been
// told of ends in Abandoned; every other failure is thrown as it is.
RowCache OpenRows(OpenTables& tables, const BrowseRequest& request, bool query);

// Every row and column of a worksheet's page as it stands, whatever range the table has.
RowCache OpenWholeSheet(OpenTables& tables, const TableRow& table);

}  // namespace qv
