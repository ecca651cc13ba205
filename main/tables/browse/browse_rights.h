// What a user may do to the records of a table that is being browsed.

#pragma once

#include <string>

#include "main/library/library.h"

namespace qv {

// The letters of "A"dd, "E"dit and "D"elete that are allowed.
std::string BrowseRights(const DictExtrasRow& options);

// All of them, unless the table is the dictionary's or is linked to one of its tables.
std::string GetBrowseRights(const Library& library, const TableRow& table);

}  // namespace qv
