// From a database name and a connect string to what the ODBC driver manager is asked for.

#pragma once

#include <vector>

#include "platform/database/connect_string.h"
#include "platform/database/engine.h"

namespace qv::db {

// Unless the connect string names a DSN or a DRIVER, the database name is a *.DSN file or the name
// of a configured data source. The request's login is added where the source has none of its own.
std::vector<ConnectItem> DataSourceItems(const OpenRequest& request);

}  // namespace qv::db
