// A query can be put to a table before its fields are in the library. Until they are, its terms
// name them by alias. Each change here is all or nothing.

#pragma once

#include <map>
#include <string>

#include "main/library/library.h"

namespace qv {

// `renames` gives the new aliases by the old ones in upper case.
void RenameQueriedFields(Library& library, const TableRow& table,
                         const std::map<std::string, std::string>& renames);

// Makes the terms name the table's stored fields by number. One whose field is gone is deleted.
void ResolveQueriedFields(Library& library, const TableRow& table);

}  // namespace qv
