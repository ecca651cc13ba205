/*
 * Reads a text table record by record, with the work split between two threads. Fill, on the
 * reading thread, turns the next line into values and converts those that were asked for;
 * dvReadRecord takes the finished reads in order and moves their offsets, flaw and end into the
 * members that answer the caller. Both sides use the same line reader, so a Seek made for the
 * caller comes after reads_.Stop(), and the reading resumes at next_offset_, which follows the
 * reads handed over and not the thread's own progress.
 */
#include "main/tables/text/text_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

#include "main/tables/text/implied_decimals.h"
#include "main/tables/text/line_parser.h"
#include "main/tables/text/text_width.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kSampledLines = 50;
// A read keeps its values for the next one, unless they took more than this.
constexpr int64_t kLongLine = 4 << 10;

}  // namespace

TextReader::TextReader(const TableDescription& description, FieldHeader header)
    : TransferTable(description, LayOutText(std::move(header), description)),
      lines_(std::in_place, FilePath(description.location())),
      first_offset_(lines_->position()),
      reads_([this](Read& read) { return Fill(read); }),
      known_bytes_(first_offset_) {
  if (description.ImpliedDecimals == 0) return;
  for (int field = 0; field < std::ssize(fields()); ++field) {
    if (fields()[field].IsNumber()) scaled_fields_.push_back(field);
  }
}

const Value& TextReader::dvFv(int field) const {
  return HasCurrentRecord() ? read_->values.at(field) : NoValue();
}

// What was read ahead before is read again, with the conversion, from where the reading stands. A
// field has one conversion: a second, which may be to another type, is refused, and whoever asked
// for it converts for itself.
bool TextReader::ConvertAhead(int field, AheadConversion conversion) {
  if (!lines_ || field < 0 || field >= std::ssize(fields())) return false;
  if (field < std::ssize(conversions_) && conversions_[field]) return false;
  reads_.Stop();
  lines().Seek(next_offset_);
  conversions_.resize(fields().size());
  conversions_[field] = std::move(conversion);
  ++conversions_revision_;
  return true;
}

// The record in hand may have been read before the conversions that there are now.
const Value* TextReader::dvFvAhead(int field, const Value& value) const {
  if (!HasCurrentRecord() || conversions_.empty() || read_->conversions != conversions_revision_) {
    return nullptr;
  }
  const Converted& converted = read_->converted.at(field);
  // Matched by address: only the very object that dvFv returned has a conversion here, while a
  // copy with the same content gives nullptr.
  const bool its_own = &value == &read_->values[field];
  return converted.done && its_own ? &converted.value : nullptr;
}

int64_t TextReader::dvRecordCount() {
  RequireOpen();
  if (known_lines_ < kSampledLines) {
    reads_.Stop();
    // Runs on a throw as well, so the next record read is the one after the last given, however
    // far the sampling went.
    ScopeExit go_back([this] { lines().Seek(next_offset_); });
    lines().Seek(known_bytes_);
    while (known_lines_ < kSampledLines && !lines().AtEnd()) {
      const int64_t start = lines().position();
      try {
        ReadLine();
      } catch (const Error& error) {
        // Such a line is reported when it is read as a record, with that record's number.
        if (error.number() != kTextTooLong) throw;
      }
      Count(start, lines().position());
    }
  }
  if (known_lines_ == 0) return 0;
  // 50 lines in 1000 bytes average 20, so a file of 10000 bytes is put at 500 lines, or 499
  // records when one is the names line.
  const double average_length =
      static_cast<double>(known_bytes_) / static_cast<double>(known_lines_);
  return std::llround(static_cast<double>(lines().size()) / average_length) -
         description_.FirstRowFields;
}

bool TextReader::JumpTo(const Position& position) {
  // Until a read has met a record's line, position() gives offset 0; refusing it leaves the
  // reading where it stands.
  if (position.offset == 0) return false;
  MoveTo(position.offset);
  return true;
}

bool TextReader::dvReadRecord() {
  if (at_end_) return false;
  const Read& read = reads_.Next();
  // The names line is counted first: Count takes only a line that begins where the known part
  // ends.
  if (read.names_end >= 0) Count(first_offset_, read.names_end);
  if (read.start >= 0) {
    record_offset_ = read.start;
    Count(read.start, read.end);
  }
  // Set before the error is thrown, so that a later read or Seek goes on behind the failed line.
  next_offset_ = read.end;
  if (read.error) std::rethrow_exception(read.error);
  read_ = &read;
  flaw_ = read.flaw;
  at_end_ = !read.found;
  return read.found;
}

void TextReader::CloseFile() {
  reads_.Stop();
  lines_.reset();
}

ReadAhead<TextReader::Read>::Filled TextReader::Fill(Read& read) {
  if (read.values.size() != fields().size() || read.end - read.start > kLongLine) {
    read.values = std::vector<Value>(fields().size());
  }
  const int64_t begin = lines().position();
  // A Read is used again and again, so what its last use left is cleared before something can
  // throw.
  read.names_end = read.start = -1;
  read.found = false;
  read.flaw = LineFlaw::kNone;
  read.error = nullptr;
  try {
    if (description_.FirstRowFields && begin == first_offset_) {
      // Noted even when the names line fails; start then stays -1, and dvReadRecord counts that
      // line but no record.
      ScopeExit passed([&] { read.names_end = lines().position(); });
      ReadLine();
    }
    read.start = lines().position();
    if (const std::optional<std::string_view> line = ReadLine()) {
      read.found = true;
      read.flaw = TakeApart(*line, read.values);
      ConvertFields(read);
    }
  } catch (...) {
    read.error = std::current_exception();
  }
  read.end = lines().position();
  // A failed line is not the last: the reading goes on behind it, and only an end met without an
  // error stops it.
  return {.bytes = static_cast<size_t>(read.end - begin), .last = !read.found && !read.error};
}

void TextReader::ConvertFields(Read& read) const {
  read.conversions = conversions_revision_;
  if (conversions_.empty()) return;
  read.converted.resize(conversions_.size());
  for (size_t field = 0; field < conversions_.size(); ++field) {
    Converted& converted = read.converted[field];
    converted.done =
        conversions_[field] && conversions_[field](read.values[field], converted.value);
  }
}

std::optional<std::string_view> TextReader::ReadLine() {
  const bool first = lines().position() == first_offset_;
  const std::optional<std::string_view> line = lines().Next();
  if (line && first) first_line_items_ = CountItems(*line);
  return line;
}

LineFlaw TextReader::TakeApart(std::string_view line, std::vector<Value>& values) const {
  LineFlaw flaw = LineFlaw::kNone;
  if (description_.AsciiFormat == TextFormat::kFixedLength) {
    CutFixed(line, values);
  } else {
    flaw = SplitDelimited(line, values);
  }
  // A zero byte outweighs a stray quote or a wrong number of items.
  if (line.find('\0') != line.npos) flaw = LineFlaw::kBinary;
  for (const int field : scaled_fields_) {
    if (values[field].IsText()) {
      InsertImpliedPoint(values[field].EditText(), description_.ImpliedDecimals);
    }
  }
  return flaw;
}

LineFlaw TextReader::SplitDelimited(std::string_view line, std::vector<Value>& values) const {
  LineParser parser(line, description_.FieldDelimiter, description_.SurroundChar);
  size_t items = 0;
  for (Value& value : values) {
    if (parser.AtEnd()) {
      value.SetEmpty();
    } else {
      parser.ReadItem(value.NewText());
      ++items;
    }
  }
  items += parser.SkipRest();
  if (parser.met_stray_quote()) return LineFlaw::kStrayQuote;
  // With three fields and four items in the first line, lines of three or four items pass, and
  // those of two or five are ragged.
  if (items != values.size() && items != first_line_items_) return LineFlaw::kRagged;
  return LineFlaw::kNone;
}

void TextReader::CutFixed(std::string_view line, std::vector<Value>& values) const {
  const bool ascii = IsAscii(line);
  const size_t length = ascii ? line.size() : Length(line);
  for (size_t field = 0; field < values.size(); ++field) {
    // StartPos counts from 1: with StartPos 5 and Size 3 the field takes characters 5 to 7, or
    // fewer when the line ends sooner.
    const size_t skip = fields()[field].StartPos - 1;
    const size_t width = fields()[field].Size;
    if (skip >= length) {
      values[field].SetEmpty();
    } else {
      values[field].SetText(ascii ? line.substr(skip, width) : Mid(line, skip, width));
    }
  }
}

size_t TextReader::CountItems(std::string_view line) const {
  if (description_.AsciiFormat == TextFormat::kFixedLength) return 1;
  return LineParser(line, description_.FieldDelimiter, description_.SurroundChar).SkipRest();
}

// The reading thread stops, and starts again from there with the next read; where the last read
// ended, it goes on.
void TextReader::MoveTo(int64_t offset) {
  if (offset == next_offset_) return;
  reads_.Stop();
  lines().Seek(offset);
  next_offset_ = lines().position();
  at_end_ = false;
}

void TextReader::Count(int64_t start, int64_t end) {
  // Lines read again, or reached by a jump past the known part, are left out, so the average rests
  // on one unbroken stretch from the beginning.
  if (start != known_bytes_ || end == start) return;
  known_bytes_ = end;
  ++known_lines_;
}

}  // namespace qv
