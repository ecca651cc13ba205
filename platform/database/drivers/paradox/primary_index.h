// The PX file: a tree over the first key of each of the table's blocks. It is written, never read.

#pragma once

#include <string>
#include <vector>

#include "platform/database/drivers/paradox/block_chain.h"
#include "platform/database/drivers/paradox/table_header.h"

namespace qv::db::paradox {

void WritePrimaryIndex(const std::string& table_file, const TableHeader& header,
                       std::vector<BlockSummary> blocks);

}  // namespace qv::db::paradox
