// Reads the records of a SQLite file straight from its pages, trusting none of them. SQLite itself
// gives up at a damaged header or schema, or at the first bad page of a table.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/value.h"

namespace qv::db {

struct RawRecord {
  std::optional<int64_t> rowid;  // none in an index, or in a table without rowids
  std::vector<Value> values;
};

using RecordVisitor = std::function<void(const RawRecord&)>;

class PageReader {
 public:
  explicit PageReader(const std::string& file);

  // Visits what can be read of the tree with that root. False when something could not be.
  bool ReadTree(int64_t root, const RecordVisitor& visit, int depth = 0);
  // Visits the records of the tables' leaves that are not free and that no tree has led to.
  void ReadStrayLeaves(const RecordVisitor& visit);
  // Visits whatever looks like a table's record in a page whose own account of them is lost.
  void Carve(int64_t number, const RecordVisitor& visit);

 private:
  struct Page {
    bool is_leaf() const { return (kind & 8) != 0; }
    bool has_rowids() const { return (kind & 1) != 0; }

    std::string bytes;
    uint8_t kind = 0;
    uint32_t last_child = 0;
    std::vector<uint16_t> cells;
  };

  std::string Bytes(int64_t number) const;
  std::optional<Page> Parse(int64_t number) const;
  void GuessPageSize();
  void NoteFreePages(uint32_t first_trunk);
  bool Claim(int64_t number);
  bool VisitCell(const Page& page, size_t offset, const RecordVisitor& visit) const;
  RawRecord ReadCell(const Page& page, size_t offset) const;
  std::string ReadPayload(std::string_view cell, uint64_t size, bool has_rowid) const;

  File file_;
  size_t page_size_ = 0;
  size_t reserved_ = 0;
  std::vector<bool> claimed_;  // by page number, from 1
  std::vector<bool> free_;
};

}  // namespace qv::db
