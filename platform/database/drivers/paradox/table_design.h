// The fields and the key that a new Paradox table gets for a definition.

#pragma once

#include "platform/database/drivers/paradox/table_header.h"
#include "platform/database/table_def.h"

namespace qv::db::paradox {

// Of the indexes only the primary one is made. It is ascending, and its fields must be the table's
// first. Throws kInvalidName, kRecordTooWide or kInvalidArgument for what the version cannot hold.
TableHeader DesignTable(const TableDef& def, Version version);

}  // namespace qv::db::paradox
