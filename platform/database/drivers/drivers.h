// The table of the engine's drivers.

#pragma once

#include <memory>
#include <string_view>

#include "platform/database/database.h"
#include "platform/database/engine.h"

namespace qv::db {

struct Driver {
  std::string_view prefix;    // the first item of a connect string, without its ";"
  std::string_view isam_key;  // in "Installable ISAMs"; empty for a driver that is always there
  std::unique_ptr<Database> (*open)(const OpenRequest& request);
  bool is_server = false;  // the name of its database is no path
};

// Null when no driver answers to the connect string.
const Driver* FindDriver(std::string_view connect);

}  // namespace qv::db
