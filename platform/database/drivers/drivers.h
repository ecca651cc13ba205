// The table of the engine's drivers.

#pragma once

#include <memory>
#include <string_view>

#include "platform/database/database.h"
#include "platform/database/engine.h"
#include "platform/database/table_kinds.h"

namespace qv::db {

struct Driver {
  const TableKind* kind;  // what it opens
  std::unique_ptr<Database> (*open)(const OpenRequest& request);
};

// Null when no driver answers to the connect string.
const Driver* FindDriver(std::string_view connect);

}  // namespace qv::db
