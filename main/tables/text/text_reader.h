// A delimited or fixed-length text file that is being read, in constant memory.

#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "main/tables/table/transfer_table.h"
#include "platform/system/line_reader.h"
#include "platform/system/read_ahead.h"

namespace qv {

// The lines are read and taken apart on a thread of their own, a few hundred records ahead.
class TextReader final : public TransferTable {
 public:
  TextReader(const TableDescription& description, FieldHeader header);

  LineFlaw flaw() const override { return flaw_; }
  const Value& dvFv(int field) const override;
  bool ConvertAhead(int field, AheadConversion conversion) override;
  const Value* dvFvAhead(int field, const Value& value) const override;
  int64_t dvRecordCount() override;
  Position position() const override { return {RecordNumber(), record_offset_}; }

 private:
  // A field's value as its conversion ahead made it.
  struct Converted {
    Value value;
    bool done = false;
  };

  // What one read of a record met, as dvReadRecord is to give it.
  struct Read {
    int64_t names_end = -1;  // of a names line read first
    int64_t start = -1;      // of the record's line, unless the names line failed
    int64_t end = 0;         // of what was read
    bool found = false;
    std::vector<Value> values;
    std::vector<Converted> converted;  // by field, where conversions are asked for
    int conversions = 0;               // the revision of them that made it
    LineFlaw flaw = LineFlaw::kNone;
    std::exception_ptr error;
  };

  void Rewind() override { MoveTo(0); }
  bool JumpTo(const Position& position) override;
  bool dvReadRecord() override;
  void CloseFile() override;

  // On the reading thread, or while it is stopped.
  ReadAhead<Read>::Filled Fill(Read& read);
  std::optional<std::string_view> ReadLine();
  LineFlaw TakeApart(std::string_view line, std::vector<Value>& values) const;
  void ConvertFields(Read& read) const;
  LineFlaw SplitDelimited(std::string_view line, std::vector<Value>& values) const;
  void CutFixed(std::string_view line, std::vector<Value>& values) const;
  size_t CountItems(std::string_view line) const;

  void MoveTo(int64_t offset);
  void Count(int64_t start, int64_t end);

  // Open from the start until CloseFile, after which the table refuses to be read (RequireOpen).
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
  LineReader& lines() { return *lines_; }

  std::optional<LineReader> lines_;
  const int64_t first_offset_;
  std::vector<int> scaled_fields_;  // the numbers, when decimals are implied
  size_t first_line_items_ = 0;
  // By field. The reading thread reads them without a lock, so they change only while it stops.
  std::vector<AheadConversion> conversions_;
  int conversions_revision_ = 0;
  ReadAhead<Read> reads_;  // stopped before lines_ goes

  const Read* read_ = nullptr;  // the last one given
  int64_t record_offset_ = 0;
  int64_t next_offset_ = 0;  // where the reading goes on after a stop
  bool at_end_ = false;
  LineFlaw flaw_ = LineFlaw::kNone;

  // The beginning of the file that has been read so far, from which the count is estimated.
  int64_t known_lines_ = 0;
  int64_t known_bytes_;
};

}  // namespace qv
