// The bytes of dBASE's index files: NDX with one index, MDX with several.

#pragma once

#include <cstdint>

#include "platform/database/drivers/xbase/index_file.h"
#include "platform/system/file.h"

namespace qv::db::xbase {

inline constexpr size_t kDecimalKeySize = 12;
inline constexpr size_t kMostMdxTags = 47;

// These throw kInvalidFileFormat or kPastEndOfFile for a damaged file.
IndexFile ReadNdx(const File& file);
IndexFile ReadMdx(const File& file);

void WriteNdx(File& file, const Tag& tag, const KeySource& source);
void WriteMdx(File& file, const IndexFile& index, uint8_t language, const KeySource& source);

}  // namespace qv::db::xbase
