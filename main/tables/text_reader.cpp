/*
 * Turns the lines of a delimited or fixed-length text file into rows of values, one row held at a
 * time. A record read takes a line from ReadLine, fills values_ from it in place and leaves in
 * flaw_ what was wrong with the line. ReadLine also tallies the lines and bytes known from the
 * start of the file, and the record count is an estimate drawn from that tally.
 */
#include "main/tables/text_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "main/tables/implied_decimals.h"
#include "main/tables/line_parser.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kSampledLines = 50;

}  // namespace

TextReader::TextReader(const TableDescription& description, FieldHeader header)
    : TransferTable(description, LayOut(std::move(header))),
      lines_(std::in_place, FilePath(description.location())),
      first_offset_(lines_->position()),
      values_(fields().size()),
      known_bytes_(first_offset_) {
  if (description.ImpliedDecimals == 0) return;
  for (int field = 0; field < std::ssize(fields()); ++field) {
    if (fields()[field].IsNumber()) scaled_fields_.push_back(field);
  }
}

const Value& TextReader::dvFv(int field) const {
  return HasCurrentRecord() ? values_.at(field) : NoValue();
}

// Scales the average known line up to the file's size: 50 lines in 2,000 bytes make 40 a line, so
// 100,000 bytes count as 2,500 records, or 2,499 with a names line.
int64_t TextReader::dvRecordCount() {
  RequireOpen();
  if (known_lines_ < kSampledLines) {
    // A count asked for between two reads must not move the next record, even when sampling
    // throws.
    ScopeExit go_back([this, here = lines_->position()] { lines_->Seek(here); });
    lines_->Seek(known_bytes_);
    while (known_lines_ < kSampledLines && !lines_->AtEnd()) {
      try {
        ReadLine();
      } catch (const Error& error) {
        // Such a line is reported when it is read as a record, with that record's number.
        if (error.number() != kTextTooLong) throw;
      }
    }
  }
  if (known_lines_ == 0) return 0;
  const double average_length = static_cast<double>(known_bytes_) / known_lines_;
  return std::llround(lines_->size() / average_length) - description_.FirstRowFields;
}

bool TextReader::JumpTo(const Position& position) {
  if (position.offset == 0) return false;
  lines_->Seek(position.offset);
  return true;
}

bool TextReader::dvReadRecord() {
  // Skipped before record_offset_ is taken, so that a record's position is that of its own line.
  if (description_.FirstRowFields && lines_->position() == first_offset_) ReadLine();
  record_offset_ = lines_->position();
  const std::optional<std::string_view> line = ReadLine();
  flaw_ = LineFlaw::kNone;
  if (!line) return false;

  if (description_.AsciiFormat == TextFormat::kFixedLength) {
    CutFixed(*line);
  } else {
    SplitDelimited(*line);
  }
  // The last flaw set wins: a zero byte outranks a stray quote, which outranks a ragged line.
  if (line->find('\0') != line->npos) flaw_ = LineFlaw::kBinary;
  for (const int field : scaled_fields_) {
    if (values_[field].IsText()) {
      InsertImpliedPoint(values_[field].EditText(), description_.ImpliedDecimals);
    }
  }
  return true;
}

std::optional<std::string_view> TextReader::ReadLine() {
  const int64_t start = lines_->position();
  // A line that is too long throws, and has been passed all the same.
  ScopeExit count([&] {
    // Only a line that starts where the known stretch ends extends it. Lines read again, or after
    // a jump further on, are not counted, nor is a read at the end that moves nothing.
    if (start != known_bytes_ || lines_->position() == start) return;
    known_bytes_ = lines_->position();
    ++known_lines_;
  });
  const std::optional<std::string_view> line = lines_->Next();
  if (line && start == first_offset_) first_line_items_ = CountItems(*line);
  return line;
}

void TextReader::SplitDelimited(std::string_view line) {
  LineParser parser(line, description_.FieldDelimiter, description_.SurroundChar);
  size_t items = 0;
  for (Value& value : values_) {
    if (parser.AtEnd()) {
      value.SetEmpty();
    } else {
      parser.ReadItem(value.NewText());
      ++items;
    }
  }
  items += parser.SkipRest();
  // With 5 fields and 6 items in the first line, lines of 5 or 6 items pass and one of 4 is
  // ragged.
  if (items != values_.size() && items != first_line_items_) flaw_ = LineFlaw::kRagged;
  if (parser.met_stray_quote()) flaw_ = LineFlaw::kStrayQuote;
}

void TextReader::CutFixed(std::string_view line) {
  const bool ascii = IsAscii(line);
  const size_t length = ascii ? line.size() : Length(line);
  for (size_t field = 0; field < values_.size(); ++field) {
    // StartPos counts from 1: with StartPos 5 and Size 3, a line of 6 characters yields its last
    // two.
    const size_t skip = fields()[field].StartPos - 1;
    const size_t width = fields()[field].Size;
    if (skip >= length) {
      values_[field].SetEmpty();
    } else {
      values_[field].SetText(ascii ? line.substr(skip, width) : Mid(line, skip, width));
    }
  }
}

size_t TextReader::CountItems(std::string_view line) const {
  if (description_.AsciiFormat == TextFormat::kFixedLength) return 1;
  return LineParser(line, description_.FieldDelimiter, description_.SurroundChar).SkipRest();
}

}  // namespace qv
