/*
 * Keeps rows as bytes. Append encodes a row at the end of a tail in memory, and once the tail has
 * reached a block's size the next Append has Spill move it to a temporary file. Read decodes from
 * a page, which is a copy of one block or of the tail, and TurnTo replaces the page when the row
 * lies outside it. Stored rows do not change, so a page stays right while rows are added.
 */
#include "platform/database/row_spool.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "platform/database/temporary_name.h"
#include "platform/system/bytes.h"

namespace qv::db {
namespace {

constexpr size_t kBlockBytes = 128 * 1024;

// A row is its length and its values; a value is its kind and what that kind needs.
using Size = uint32_t;

void Encode(const Value& value, std::string& bytes) {
  // The kind takes one byte here, and Decode must take back the same widths in the same order.
  bytes += static_cast<char>(value.kind());
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return AppendLe<int64_t>(bytes, value.integer());
    case Value::Kind::kReal:
      return AppendLe<double>(bytes, value.real());
    case Value::Kind::kDate:
      return AppendLe<int64_t>(bytes, std::bit_cast<int64_t>(value.date()));
    case Value::Kind::kText:
    case Value::Kind::kBinary:
      AppendLe<Size>(bytes, static_cast<Size>(value.text().size()));
      bytes += value.text();
      return;
    default:
      return;
  }
}

template <class Number>
Number Pop(std::string_view& bytes) {
  const auto number = LoadLe<Number>(bytes, 0);
  bytes.remove_prefix(sizeof number);
  return number;
}

std::string_view PopText(std::string_view& bytes) {
  const Size size = Pop<Size>(bytes);
  const std::string_view text = Slice(bytes, 0, size);
  bytes.remove_prefix(size);
  return text;
}

void Decode(std::string_view& bytes, Value& value) {
  switch (Pop<Value::Kind>(bytes)) {
    case Value::Kind::kInteger:
      return value.SetInteger(Pop<int64_t>(bytes));
    case Value::Kind::kReal:
      return value.SetReal(Pop<double>(bytes));
    case Value::Kind::kDate:
      return value.SetDate(std::bit_cast<DateTime>(Pop<int64_t>(bytes)));
    case Value::Kind::kText:
      return value.SetText(PopText(bytes));
    case Value::Kind::kBinary:
      return value.SetBinary(PopText(bytes));
    default:
      return value.SetNull();
  }
}

}  // namespace

void RowSpool::Append(std::span<const Value> row) {
  // Tested before the row is added, so a block ends with a whole row and may be larger than
  // kBlockBytes.
  if (tail_.size() >= kBlockBytes) Spill();
  const size_t start = tail_.size();
  AppendLe<Size>(tail_, 0);
  for (const Value& value : row) Encode(value, tail_);
  // The length counts its own four bytes: a row of one integer has 4 + 1 + 8 = 13, so the next row
  // starts 13 bytes on.
  StoreLe<Size>(tail_, start, static_cast<Size>(tail_.size() - start));
  ++size_;
}

void RowSpool::Read(int64_t number, std::span<Value> row) {
  if (number < page_row_ || number >= page_row_ + std::ssize(page_starts_)) TurnTo(number);
  std::string_view bytes = page_;
  bytes.remove_prefix(page_starts_.at(number - page_row_) + sizeof(Size));
  for (Value& value : row) Decode(bytes, value);
}

void RowSpool::Spill() {
  if (!file_.is_open()) file_ = File(TemporaryName().text(), File::Mode::kUpdate);
  const int64_t offset = spilled_.empty() ? 0 : spilled_.back().offset + spilled_.back().bytes;
  file_.WriteAt(offset, tail_);
  spilled_.push_back({tail_row_, offset, tail_.size()});
  tail_.clear();
  // Append has not yet counted its new row, so size_ is the number of the first row in the new
  // tail.
  tail_row_ = size_;
}

void RowSpool::TurnTo(int64_t number) {
  if (number >= tail_row_) {
    page_ = tail_;
    page_row_ = tail_row_;
  } else {
    // With first rows 0, 500 and 900, row 500 finds the block at 900 and steps back to the one at
    // 500. The first block starts at row 0, so there is one to step back to.
    const Block& block = *--std::ranges::upper_bound(spilled_, number, {}, &Block::first_row);
    page_ = file_.ReadExactly(block.offset, block.bytes);
    page_row_ = block.first_row;
  }
  page_starts_.clear();
  for (size_t start = 0; start < page_.size(); start += LoadLe<Size>(page_, start)) {
    page_starts_.push_back(start);
  }
}

}  // namespace qv::db
