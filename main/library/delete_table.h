// Taking a table out of a setup or out of the data dictionary.

#pragma once

#include "main/library/library.h"

namespace qv {

// Asks first, then deletes the table with its fields and relations, all or nothing. False when the
// user declined.
bool DeleteTable(Library& library, const TableRow& table);

}  // namespace qv
