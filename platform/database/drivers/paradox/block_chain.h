// The records of a Paradox table: a linked list of blocks, which in a keyed table is always in key
// order. Records shift within and between blocks, so their ids are kept here, in memory.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/database/drivers/directory/key_index.h"
#include "platform/database/drivers/directory/paged_file.h"
#include "platform/database/drivers/paradox/table_header.h"

namespace qv::db::paradox {

// What the primary index says of a block.
struct BlockSummary {
  std::string first_key;
  uint16_t number = 0;
  uint32_t records = 0;
};

class BlockChain {
 public:
  // Throws kInvalidFileFormat unless the blocks hold exactly the records that the header counts.
  BlockChain(PagedFile& file, const TableHeader& header);

  RecordId id_limit() const { return static_cast<RecordId>(block_of_.size()); }
  int64_t record_count() const { return counts_.records; }
  std::optional<std::vector<RecordId>> Order() const;
  std::vector<BlockSummary> Summaries() const;
  bool IsInKeyOrder() const;
  bool IsFull() const;

  bool Read(RecordId id, std::string& record);
  // The record that has the key of this one.
  std::optional<RecordId> FindKey(std::string_view record);

  // The key must be no other record's, and the table not full.
  void Add(std::string_view record);
  void Replace(RecordId id, std::string_view record);
  void Remove(RecordId id);
  void Clear();

  // Rollback comes after that of the file.
  void Begin();
  void Commit();
  void Rollback();

 private:
  struct Block {
    std::vector<RecordId> ids;
    std::string first_key;
    uint64_t saved_in = 0;  // the last epoch in which `ids` went to the undo list
  };
  struct Place {
    size_t link;  // of the chain
    size_t slot;
  };

  int64_t OffsetOf(uint16_t block) const;
  int64_t OffsetOf(uint16_t block, size_t slot) const;
  size_t CountIn(uint16_t block);
  size_t SlotOf(RecordId id) const;
  std::string_view KeyOf(std::string_view record) const { return record.substr(0, key_size_); }
  Place PlaceFor(std::string_view key);
  void Load(bool name_records);
  std::vector<RecordId>& IdsToChange(uint16_t block);
  void Insert(RecordId id, std::string_view record);
  Place Split(Place place);
  void AddBlock(size_t link);
  void DropBlock(uint16_t block);
  void Link(size_t link);
  void WriteTail(uint16_t block, size_t slot, std::string_view records);
  void WriteHeader();

  PagedFile& file_;
  const TableHeader& header_;
  size_t record_size_;
  size_t key_size_;
  size_t capacity_;  // of a block, in records
  Counts counts_;

  std::vector<Block> blocks_;       // by number
  std::vector<uint16_t> chain_;     // those that hold records, in order
  std::vector<uint16_t> block_of_;  // by id; 0 for a record that is gone
  bool in_id_order_ = true;
  bool links_empty_blocks_ = false;

  std::vector<std::pair<uint16_t, std::vector<RecordId>>> undo_;
  std::vector<size_t> marks_;
  uint64_t epoch_ = 0;
};

}  // namespace qv::db::paradox
