// A table's information file lists the index files that the database engine is to use with it.

#pragma once

#include <string_view>

#include "main/common/services.h"
#include "main/common/table_choice.h"

namespace qv {

// Enters the index file unless it is there already. False after a failure, of which the user has
// been told.
bool IndexINF(Services& services, const TableLocation& table, std::string_view index_file);

}  // namespace qv
