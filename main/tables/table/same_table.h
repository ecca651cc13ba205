// Whether two descriptions mean one table.

#pragma once

#include "main/common/table_choice.h"

namespace qv {

// However the paths are spelt, and through links too.
bool IsSameTable(const TableLocation& a, const TableLocation& b);

}  // namespace qv
