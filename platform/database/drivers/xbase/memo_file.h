// The memos of a table: a DBT file of dBASE III or IV, or an FPT file of FoxPro.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/database/drivers/directory/paged_file.h"
#include "platform/database/drivers/xbase/dbf_layout.h"

namespace qv::db::xbase {

class MemoFile {
 public:
  static std::string_view Extension(Dialect dialect);
  static std::string Empty(Dialect dialect);

  MemoFile(PagedFile& file, Dialect dialect);

  std::string Read(uint32_t block);
  // Answers the block of the memo, which is `replaced` (0 for none) where it fits there.
  uint32_t Write(std::string_view bytes, bool binary, uint32_t replaced);
  void Clear();

 private:
  std::string ReadUpToEndMark(int64_t offset);
  std::string Framed(std::string_view bytes, bool binary) const;
  int64_t BlocksFor(int64_t bytes) const { return (bytes + block_size_ - 1) / block_size_; }
  int64_t NextFreeBlock();
  void SetNextFreeBlock(int64_t block);

  PagedFile& file_;
  Dialect dialect_;
  int64_t block_size_;
};

}  // namespace qv::db::xbase
