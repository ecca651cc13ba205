// The drivers for directories of Paradox tables. Both read versions 3 to 7 and write versions 3 and
// 4, and they differ in what they create.

#pragma once

#include <memory>

#include "platform/database/database.h"
#include "platform/database/engine.h"

namespace qv::db {

std::unique_ptr<Database> OpenParadox3(const OpenRequest& request);
std::unique_ptr<Database> OpenParadox4(const OpenRequest& request);

}  // namespace qv::db
