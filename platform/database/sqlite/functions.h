// The functions and collations of the engine's dialect that SQLite lacks.

#pragma once

#include "platform/database/sqlite/connection.h"

namespace qv::db {

void AddDialectFunctions(Connection& connection);

}  // namespace qv::db
