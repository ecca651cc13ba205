// Any number of rows in bounded memory: what outgrows one block goes to a temporary file.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/system/file.h"
#include "platform/system/value.h"

namespace qv::db {

// All rows have the same number of values. Reading is fastest in order.
class RowSpool {
 public:
  int64_t size() const { return size_; }

  void Append(std::span<const Value> row);
  void Read(int64_t number, std::span<Value> row);

 private:
  struct Block {
    int64_t first_row;
    int64_t offset;
    size_t bytes;
  };

  void Spill();
  void TurnTo(int64_t number);

  int64_t size_ = 0;
  File file_;
  std::vector<Block> spilled_;
  std::string tail_;  // the rows from tail_row_ on
  int64_t tail_row_ = 0;

  // The block that was read last, and where each of its rows starts.
  std::string page_;
  int64_t page_row_ = 0;
  std::vector<size_t> page_starts_;
};

}  // namespace qv::db
