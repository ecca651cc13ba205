// The bytes of FoxPro's index files: IDX with one index, plain or compact, and CDX with several.

#pragma once

#include <vector>

#include "platform/database/drivers/xbase/index_file.h"
#include "platform/system/file.h"

namespace qv::db::xbase {

// Tells the three apart by their content. Throws kInvalidFileFormat or kPastEndOfFile for damage.
IndexFile ReadFoxIndex(const File& file);

void WriteIdx(File& file, const Tag& tag, const KeySource& source);
void WriteCompactIdx(File& file, const Tag& tag, const KeySource& source);
void WriteCdx(File& file, const std::vector<Tag>& tags, const KeySource& source);

}  // namespace qv::db::xbase
