// A delimited or fixed-length text file that is being read, in constant memory.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "main/tables/transfer_table.h"
#include "platform/system/line_reader.h"

namespace qv {

class TextReader final : public TransferTable {
 public:
  TextReader(const TableDescription& description, FieldHeader header);

  LineFlaw flaw() const override { return flaw_; }
  const Value& dvFv(int field) const override;
  int64_t dvRecordCount() override;
  Position position() const override { return {RecordNumber(), record_offset_}; }

 private:
  void Rewind() override { lines_->Seek(0); }
  bool JumpTo(const Position& position) override;
  bool dvReadRecord() override;
  void CloseFile() override { lines_.reset(); }

  std::optional<std::string_view> ReadLine();
  void SplitDelimited(std::string_view line);
  void CutFixed(std::string_view line);
  size_t CountItems(std::string_view line) const;

  std::optional<LineReader> lines_;
  int64_t first_offset_;
  int64_t record_offset_ = 0;
  std::vector<Value> values_;
  std::vector<int> scaled_fields_;  // the numbers, when decimals are implied
  LineFlaw flaw_ = LineFlaw::kNone;
  size_t first_line_items_ = 0;

  // The beginning of the file that has been read so far, from which the count is estimated.
  int64_t known_lines_ = 0;
  int64_t known_bytes_;
};

}  // namespace qv
