// Whether two descriptions mean one table.

#pragma once

#include "main/common/table_choice.h"
#include "main/library/library.h"

namespace qv {

// However the paths are spelt, and through links too.
bool IsSameTable(const TableLocation& a, const TableLocation& b);

// A table of the library's own file. A setup may read one, but only the library writes them.
bool IsInLibraryFile(const Library& library, const TableRow& table);

}  // namespace qv
