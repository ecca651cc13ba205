// The drivers for directories of dBASE III, dBASE IV and FoxPro tables. Each reads and writes the
// tables of all three, and they differ in what they create.

#pragma once

#include <memory>

#include "platform/database/database.h"
#include "platform/database/engine.h"

namespace qv::db {

std::unique_ptr<Database> OpenDbase3(const OpenRequest& request);
std::unique_ptr<Database> OpenDbase4(const OpenRequest& request);
std::unique_ptr<Database> OpenFoxPro(const OpenRequest& request);

}  // namespace qv::db
