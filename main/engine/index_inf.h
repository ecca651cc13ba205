// A table's information file lists the index files that the database engine is to use with it.

#pragma once

#include <string_view>

#include "main/common/services.h"
#include "main/common/table_choice.h"
#include "main/library/library.h"
#include "platform/system/path.h"

namespace qv {

// Whether the driver keeps its indexes in files of their own, which such a file has to list.
bool InfFileRequired(const Library& library, std::string_view connect);

// Where the table's index files and its information file lie.
Path IndexDirectory(const TableLocation& table);

// Enters the index file unless it is there already. False after a failure, of which the user has
// been told.
bool IndexINF(Services& services, const TableLocation& table, std::string_view index_file);
// The same for the compound index file that bears the table's name, where there is one.
void EnterDefaultIndex(const Library& library, const TableLocation& table);

// The index files themselves stay.
void DeleteInfFile(const TableLocation& table);

}  // namespace qv
