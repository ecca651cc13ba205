// The MB file, which holds the memos and binary values that do not fit their field in the record.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/database/drivers/directory/paged_file.h"

namespace qv::db::paradox {

class BlobFile {
 public:
  static std::string Empty();

  explicit BlobFile(PagedFile& file) : file_(file) {}

  // From the bytes of a large field to its content, and back.
  std::string Read(std::string_view field);
  std::string Write(std::string_view content, size_t field_size);

  void Clear();
  // After a rollback, which may have taken away the block that was being filled.
  void Forget() { open_.reset(); }

 private:
  // Small values share a block. Its slots are handed out downwards, its room upwards.
  struct SharedBlock {
    int64_t offset;
    int next_slot;
    int64_t used;
  };

  int64_t AddBlock(uint8_t kind, int64_t bytes);
  uint32_t WriteAlone(std::string_view content, uint16_t serial);
  uint32_t WriteShared(std::string_view content, uint16_t serial);

  PagedFile& file_;
  std::optional<SharedBlock> open_;
};

}  // namespace qv::db::paradox
