/*
 * Keeps the records of a Paradox table in a doubly linked chain of fixed-size blocks, sorted by
 * key where there is one. Callers know a record by an id that stays the same while the record
 * moves: one table leads from the id to its block, and each block lists its ids in the order of
 * its slots. Insert and Remove change the file and these lists together and end by writing the
 * header. The lists are also saved before changes, so that Rollback can restore them and then have
 * Load rebuild the rest from the file.
 */
#include "platform/database/drivers/paradox/block_chain.h"

#include <algorithm>
#include <limits>
#include <ranges>

#include "platform/database/drivers/directory/failures.h"

namespace qv::db::paradox {

BlockChain::BlockChain(PagedFile& file, const TableHeader& header)
    : file_(file),
      header_(header),
      record_size_(header.record_size),
      key_size_(header.key_size()),
      capacity_((header.block_size - kBlockHeaderSize) / record_size_) {
  Load(true);
}

int64_t BlockChain::OffsetOf(uint16_t block) const {
  // Blocks count from 1, and 0 stands for none. With a header of 2048 and blocks of 4096 bytes,
  // block 3 begins at 10240.
  return header_.header_size + (block - int64_t{1}) * header_.block_size;
}

int64_t BlockChain::OffsetOf(uint16_t block, size_t slot) const {
  return OffsetOf(block) + kBlockHeaderSize + static_cast<int64_t>(slot * record_size_);
}

size_t BlockChain::CountIn(uint16_t block) {
  // The block states where its last record starts, and something negative when it is empty. With
  // records of 50 bytes, 100 means 3 records.
  const int last = file_.ReadLe<int16_t>(OffsetOf(block) + kLastRecordAt);
  return last < 0 ? 0 : last / record_size_ + 1;
}

size_t BlockChain::SlotOf(RecordId id) const {
  const std::vector<RecordId>& ids = blocks_[block_of_[id]].ids;
  // While a block's ids are consecutive, the distance from the first is the slot: 12 in 10, 11, 12
  // is in slot 2. Once 11 is removed the guess fails, and the search finds slot 1.
  const size_t as_loaded = id - ids.front();
  if (as_loaded < ids.size() && ids[as_loaded] == id) return as_loaded;
  return std::ranges::find(ids, id) - ids.begin();
}

// With name_records, each record found gets a new id in the order of the chain. Without it, the
// ids must already match the file, and only the counts, the chain and what derives from them are
// rebuilt.
void BlockChain::Load(bool name_records) {
  counts_ = ReadCounts(file_);
  blocks_.resize(std::max<size_t>(blocks_.size(), counts_.file_blocks + 1));
  chain_.clear();
  std::ranges::fill(block_of_, 0);
  std::vector<bool> seen(counts_.file_blocks + 1);
  size_t records = 0;
  for (uint16_t number = counts_.first_block; number != 0;
       number = file_.ReadLe<uint16_t>(OffsetOf(number) + kNextBlockAt)) {
    // A block met twice would make the walk endless, and a number beyond the file's blocks would
    // index past the lists.
    Expect(number < seen.size() && !seen[number], "The chain of its blocks is broken.");
    seen[number] = true;
    const size_t count = CountIn(number);
    Expect(count <= capacity_ && OffsetOf(number, count) <= file_.size(), "A block is cut short.");
    // Empty blocks are left out of the chain in memory; WriteHeader later takes them out of the
    // links in the file.
    links_empty_blocks_ |= count == 0;
    if (count == 0) continue;

    Block& block = blocks_[number];
    while (name_records && block.ids.size() < count) {
      block.ids.push_back(id_limit());
      block_of_.emplace_back();
    }
    for (const RecordId id : block.ids) block_of_[id] = number;
    block.first_key = file_.Read(OffsetOf(number, 0), key_size_);
    chain_.push_back(number);
    records += count;
  }
  Expect(records == counts_.records, "Its blocks do not hold the records that it counts.");
}

std::optional<std::vector<RecordId>> BlockChain::Order() const {
  // Nothing means that the order of the ids is also that of the chain.
  if (in_id_order_) return std::nullopt;
  std::vector<RecordId> order;
  order.reserve(counts_.records);
  for (const uint16_t block : chain_) {
    order.insert(order.end(), blocks_[block].ids.begin(), blocks_[block].ids.end());
  }
  return order;
}

std::vector<BlockSummary> BlockChain::Summaries() const {
  std::vector<BlockSummary> summaries;
  for (const uint16_t number : chain_) {
    const Block& block = blocks_[number];
    summaries.push_back({block.first_key, number, static_cast<uint32_t>(block.ids.size())});
  }
  return summaries;
}

bool BlockChain::IsInKeyOrder() const {
  // Compares only the first keys of the blocks, not the records within them.
  return std::ranges::is_sorted(
      chain_, {}, [this](uint16_t block) { return std::string_view(blocks_[block].first_key); });
}

bool BlockChain::IsFull() const {
  // Block numbers have 16 bits, so beyond 65535 blocks only a free one can be used.
  return counts_.file_blocks == std::numeric_limits<uint16_t>::max() &&
         counts_.first_free_block == 0;
}

bool BlockChain::Read(RecordId id, std::string& record) {
  const uint16_t block = block_of_[id];
  // Block 0 marks a record that was removed.
  if (block == 0) return false;
  // The file's count is compared with the ids held here, as a difference would make the slots
  // wrong.
  if (CountIn(block) != blocks_[block].ids.size()) throw ChangedByOther(file_.name());
  file_.Read(OffsetOf(block, SlotOf(id)), record_size_, record);
  return true;
}

// Where the key is, or would be. Without a key that is the end. The chain is not empty.
BlockChain::Place BlockChain::PlaceFor(std::string_view key) {
  if (key.empty()) return {chain_.size() - 1, blocks_[chain_.back()].ids.size()};
  // The search skips the first block, so there is always one before the result. With first keys
  // 10, 20 and 30, key 25 leads to the block of 20, and key 5 to the first block, slot 0.
  const auto after = std::partition_point(chain_.begin() + 1, chain_.end(), [&](uint16_t block) {
    return blocks_[block].first_key <= key;
  });
  const uint16_t block = after[-1];
  const auto slots = std::views::iota(size_t{0}, blocks_[block].ids.size());
  std::string held;
  const auto slot = std::ranges::partition_point(slots, [&](size_t candidate) {
    file_.Read(OffsetOf(block, candidate), key_size_, held);
    return held < key;
  });
  return {static_cast<size_t>(after - chain_.begin() - 1),
          static_cast<size_t>(slot - slots.begin())};
}

std::optional<RecordId> BlockChain::FindKey(std::string_view record) {
  if (key_size_ == 0 || chain_.empty()) return std::nullopt;
  const auto [link, slot] = PlaceFor(KeyOf(record));
  const std::vector<RecordId>& ids = blocks_[chain_[link]].ids;
  // The place may be just past the block's last record, where there is nothing to compare.
  if (slot == ids.size() || file_.Read(OffsetOf(chain_[link], slot), key_size_) != KeyOf(record)) {
    return std::nullopt;
  }
  return ids[slot];
}

void BlockChain::Add(std::string_view record) {
  // The list grows first, which makes the new id the highest.
  block_of_.emplace_back();
  Insert(id_limit() - 1, record);
}

void BlockChain::Replace(RecordId id, std::string_view record) {
  const int64_t offset = OffsetOf(block_of_[id], SlotOf(id));
  // With an unchanged key the record keeps its place and is overwritten. Otherwise it moves to
  // where the new key belongs, under the same id.
  if (file_.Read(offset, key_size_) == KeyOf(record)) return file_.Write(offset, record);
  Remove(id);
  Insert(id, record);
}

void BlockChain::Insert(RecordId id, std::string_view record) {
  if (chain_.empty()) AddBlock(0);
  Place place = PlaceFor(KeyOf(record));
  const size_t held = blocks_[chain_[place.link]].ids.size();
  // The ids stay in order only if the newest one goes to the very end of the chain.
  in_id_order_ &= id + 1 == id_limit() && place.link + 1 == chain_.size() && place.slot == held;
  if (held == capacity_) place = Split(place);

  const uint16_t block = chain_[place.link];
  std::vector<RecordId>& ids = IdsToChange(block);
  // The new record and those behind it are written as one piece, which shifts the latter by one
  // slot. They must be read before that.
  std::string tail(record);
  if (place.slot < ids.size()) {
    tail += file_.Read(OffsetOf(block, place.slot), (ids.size() - place.slot) * record_size_);
  }
  ids.insert(ids.begin() + place.slot, id);
  block_of_[id] = block;
  WriteTail(block, place.slot, tail);
  ++counts_.records;
  WriteHeader();
}

// Makes room at the place. Keys that arrive in order leave full blocks behind them.
BlockChain::Place BlockChain::Split(Place place) {
  // Judged before the new block joins the chain, which would change what the end is.
  const bool at_an_end = (place.link + 1 == chain_.size() && place.slot == capacity_) ||
                         (place.link == 0 && place.slot == 0);
  // Of 10 records, a split in the middle keeps 5. At the end of the chain all stay and the new
  // block is empty; at its start all move up and the old block is empty.
  const size_t kept = at_an_end || capacity_ == 1 ? place.slot : capacity_ / 2;
  AddBlock(place.link + 1);
  const uint16_t lower = chain_[place.link];
  const uint16_t upper = chain_[place.link + 1];
  if (kept < capacity_) {
    // Taken only after AddBlock, which may move the blocks in memory.
    std::vector<RecordId>& ids = IdsToChange(lower);
    IdsToChange(upper).assign(ids.begin() + kept, ids.end());
    ids.resize(kept);
    for (const RecordId id : blocks_[upper].ids) block_of_[id] = upper;
    WriteTail(upper, 0, file_.Read(OffsetOf(lower, kept), (capacity_ - kept) * record_size_));
    WriteTail(lower, kept, {});
  }
  // After 5 are kept, slot 7 becomes slot 2 of the upper block, while slot 5 is still the end of
  // the lower one. A full lower block has no room, so the record goes up.
  const bool goes_up = place.slot > kept || kept == capacity_;
  return goes_up ? Place{place.link + 1, place.slot - kept} : place;
}

void BlockChain::Remove(RecordId id) {
  // The last record takes all blocks with it, but its id remains valid for Replace to insert
  // again.
  if (counts_.records == 1) return Clear();
  const uint16_t block = block_of_[id];
  const size_t slot = SlotOf(id);
  std::vector<RecordId>& ids = IdsToChange(block);
  ids.erase(ids.begin() + slot);
  block_of_[id] = 0;
  // The id is already erased, so this counts the records behind it: of 5, removing slot 2 moves 2
  // records down.
  WriteTail(block, slot, file_.Read(OffsetOf(block, slot + 1), (ids.size() - slot) * record_size_));
  if (ids.empty()) DropBlock(block);
  --counts_.records;
  WriteHeader();
}

void BlockChain::Clear() {
  // Goes through IdsToChange so that a rollback can bring the ids back.
  for (const uint16_t block : chain_) IdsToChange(block).clear();
  chain_.clear();
  std::ranges::fill(block_of_, 0);
  counts_ = {};
  file_.Resize(header_.header_size);
  WriteHeader();
}

void BlockChain::AddBlock(size_t link) {
  uint16_t block = counts_.first_free_block;
  if (block == 0) {
    block = ++counts_.file_blocks;
    blocks_.resize(std::max<size_t>(blocks_.size(), block + 1));
    file_.Resize(OffsetOf(block) + header_.block_size);
  } else if (block <= counts_.file_blocks && blocks_[block].ids.empty()) {
    counts_.first_free_block = file_.ReadLe<uint16_t>(OffsetOf(block) + kNextBlockAt);
  } else {
    throw Damaged(file_.name(), "The list of its free blocks is broken.");
  }
  chain_.insert(chain_.begin() + link, block);
  // Ties the new block to both of its neighbours.
  Link(link);
  Link(link + 1);
}

void BlockChain::DropBlock(uint16_t block) {
  const auto next = chain_.erase(std::ranges::find(chain_, block));
  // The position now belongs to the block that followed, so this joins the two neighbours.
  Link(next - chain_.begin());
  file_.WriteLe<uint16_t>(OffsetOf(block) + kNextBlockAt, counts_.first_free_block);
  file_.WriteLe<uint16_t>(OffsetOf(block) + kPreviousBlockAt, 0);
  counts_.first_free_block = block;
}

// Joins the block at that link, if there is one, to the one before it, if there is one.
void BlockChain::Link(size_t link) {
  const uint16_t before = link > 0 ? chain_[link - 1] : 0;
  const uint16_t block = link < chain_.size() ? chain_[link] : 0;
  if (before != 0) file_.WriteLe<uint16_t>(OffsetOf(before) + kNextBlockAt, block);
  if (block != 0) file_.WriteLe<uint16_t>(OffsetOf(block) + kPreviousBlockAt, before);
}

// The records from that slot on are these.
void BlockChain::WriteTail(uint16_t block, size_t slot, std::string_view records) {
  file_.Write(OffsetOf(block, slot), records);
  // From slot 2, 3 records of 50 bytes give 200, which CountIn reads as 5. Nothing from slot 0 on
  // gives a negative number, an empty block.
  file_.WriteLe<int16_t>(OffsetOf(block) + kLastRecordAt,
                         static_cast<int16_t>(slot * record_size_ + records.size() - record_size_));
  if (slot == 0) blocks_[block].first_key = KeyOf(records);
}

void BlockChain::WriteHeader() {
  if (std::exchange(links_empty_blocks_, false)) {
    // Goes one past the last block, so that its next link becomes 0.
    for (size_t link = 0; link <= chain_.size(); ++link) Link(link);
  }
  counts_.used_blocks = static_cast<uint16_t>(chain_.size());
  counts_.first_block = chain_.empty() ? 0 : chain_.front();
  counts_.last_block = chain_.empty() ? 0 : chain_.back();
  WriteCounts(file_, counts_);
}

std::vector<RecordId>& BlockChain::IdsToChange(uint16_t number) {
  Block& block = blocks_[number];
  // Saves the ids only before the first change in an epoch; later changes would save a state that
  // is already altered.
  if (std::exchange(block.saved_in, epoch_) != epoch_) undo_.emplace_back(number, block.ids);
  return block.ids;
}

void BlockChain::Begin() {
  marks_.push_back(undo_.size());
  ++epoch_;
}

void BlockChain::Commit() {
  marks_.pop_back();
  // The copies of an inner transaction stay while an outer one is open, which may still roll back.
  if (marks_.empty()) undo_.clear();
}

void BlockChain::Rollback() {
  // Goes from the newest copy to the oldest, so that a block saved twice ends with its earliest
  // ids.
  for (; undo_.size() > marks_.back(); undo_.pop_back()) {
    auto& [block, ids] = undo_.back();
    blocks_[block].ids = std::move(ids);
  }
  marks_.pop_back();
  // A new epoch makes the next change save its ids afresh, since the copies are used up.
  ++epoch_;
  // The file must have its earlier content back by now, as the chain and counts are read from it.
  // Ids of records added since then lead to block 0.
  Load(false);
}

}  // namespace qv::db::paradox
