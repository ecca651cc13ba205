#include "platform/database/drivers/paradox/primary_index.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "platform/database/drivers/directory/table_files.h"
#include "platform/database/drivers/paradox/field_values.h"
#include "platform/system/bytes.h"
#include "platform/system/file.h"
#include "platform/system/path.h"

namespace qv::db::paradox {
namespace {

// An entry is a key, a block, and the two halves of the count of the records under that block.
constexpr int kPointersSize = 6;
constexpr std::string_view kBlockPart = "a block of the primary index";

// Answers the summary of the block for the level above.
BlockSummary WriteBlock(File& file, std::span<const BlockSummary> entries, bool root,
                        IndexShape& shape) {
  shape.counts.file_blocks = Fitting<uint16_t>(shape.counts.file_blocks + 1, kBlockPart);
  BlockSummary summary{entries.front().first_key, shape.counts.file_blocks};
  std::string bytes;
  AppendLe<uint16_t>(bytes, root ? 0 : Fitting<uint16_t>(summary.number + 1, kBlockPart));
  AppendLe<uint16_t>(bytes, Fitting<uint16_t>(summary.number - 1, kBlockPart));
  // The place of the last entry: a wide key in a large block puts it beyond 16 bits.
  AppendLe<uint16_t>(bytes, Fitting<uint16_t>((entries.size() - 1) * shape.entry_size, kBlockPart));
  for (const BlockSummary& entry : entries) {
    bytes += entry.first_key;
    for (const uint32_t number : {uint32_t{entry.number}, entry.records, entry.records >> 16}) {
      AppendSortable<int16_t>(bytes, static_cast<int16_t>(number));
    }
    summary.records += entry.records;
  }
  bytes.resize(shape.block_size);
  file.WriteAt(kIndexHeaderSize + (summary.number - int64_t{1}) * shape.block_size, bytes);
  shape.counts.records += entries.size();
  return summary;
}

void WriteLevels(File& file, std::vector<BlockSummary> level, IndexShape& shape) {
  const size_t most = (shape.block_size - kBlockHeaderSize) / shape.entry_size;
  do {
    std::vector<BlockSummary> above;
    for (size_t first = 0; first < level.size(); first += most) {
      const auto entries = std::span(level).subspan(first, std::min(most, level.size() - first));
      above.push_back(WriteBlock(file, entries, level.size() <= most, shape));
    }
    level = std::move(above);
    ++shape.levels;
  } while (level.size() > 1);
  shape.counts.first_block = 1;
  shape.root = shape.counts.last_block = shape.counts.used_blocks = shape.counts.file_blocks;
}

}  // namespace

void WritePrimaryIndex(const std::string& table_file, const TableHeader& header,
                       std::vector<BlockSummary> blocks) {
  IndexShape shape{.block_size = header.block_size,
                   .entry_size = header.key_size() + kPointersSize};
  while (shape.block_size < kBlockHeaderSize + 3 * shape.entry_size) shape.block_size *= 2;
  const std::string index_file = Companion(table_file, "PX");
  PublishIndex(index_file, [&](File& file) {
    if (!blocks.empty()) WriteLevels(file, std::move(blocks), shape);
    file.WriteAt(0, IndexHeader(header, shape, Path(index_file).FileName()));
  });
}

}  // namespace qv::db::paradox
