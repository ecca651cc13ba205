// ODBC data sources: the way to database servers.

#pragma once

#include <memory>

#include "platform/database/database.h"
#include "platform/database/engine.h"

namespace qv::db {

// Queries run on the server, whose own rules then decide whether the case of a text matters.
std::unique_ptr<Database> OpenOdbcDatabase(const OpenRequest& request);

}  // namespace qv::db
