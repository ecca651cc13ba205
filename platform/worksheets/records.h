// Every worksheet format is a run of records: a 16-bit type, a 16-bit size, and that many bytes.

#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/bytes.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {

// The fields of a record, by their offsets. One that lies beyond the end means a damaged file.
struct Record {
  std::string_view Bytes(size_t offset, size_t size) const {
    if (offset > data.size() || size > data.size() - offset) ThrowDamaged();
    return data.substr(offset, size);
  }
  std::string_view From(size_t offset) const { return Bytes(offset, data.size() - offset); }
  // The bytes that follow a byte with their count.
  std::string_view Counted(size_t offset) const { return Bytes(offset + 1, Byte(offset)); }

  template <class Number>
  Number At(size_t offset) const {
    return LoadLe<Number>(Bytes(offset, sizeof(Number)), 0);
  }
  uint8_t Byte(size_t offset) const { return At<uint8_t>(offset); }
  uint16_t Word(size_t offset) const { return At<uint16_t>(offset); }

  uint16_t type = 0;
  std::string_view data;
};

// Every format ends with a record of its own, so running out of bytes means a damaged file. So does
// a record longer than its format allows, whose length must have been damaged.
class RecordReader {
 public:
  explicit RecordReader(std::string_view bytes, size_t position = 0, size_t longest = 0xFFFF)
      : all_{.data = bytes}, position_(position), longest_(longest) {}

  Record Next() {
    const size_t size = all_.Word(position_ + 2);
    if (size > longest_) ThrowDamaged();
    const Record record = {NextType(), all_.Bytes(position_ + 4, size)};
    position_ += 4 + record.data.size();
    return record;
  }
  uint16_t NextType() const { return all_.Word(position_); }
  size_t position() const { return position_; }

 private:
  Record all_;
  size_t position_;
  size_t longest_;
};

// Appends a record field by field: RecordWriter(bytes, kType).Word(row).Word(column). The size is
// filled in when the writer goes.
class RecordWriter {
 public:
  RecordWriter(std::string& bytes, uint16_t type) : bytes_(bytes), start_(bytes.size() + 4) {
    Word(type).Word(0);
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  // The constructor appended the size's place, so it is filled in without the range check of
  // StoreLe, which could throw from here.
  ~RecordWriter() {
    const auto length = static_cast<uint16_t>(size());
    std::memcpy(bytes_.data() + start_ - 2, &length, sizeof length);
  }

  template <class Number>
  RecordWriter& Add(std::type_identity_t<Number> number) {
    AppendLe<Number>(bytes_, number);
    return *this;
  }
  RecordWriter& Byte(uint8_t number) { return Add<uint8_t>(number); }
  RecordWriter& Word(uint16_t number) { return Add<uint16_t>(number); }
  RecordWriter& Bytes(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }
  RecordWriter& Counted(std::string_view bytes) { return Byte(bytes.size()).Bytes(bytes); }
  RecordWriter& Zeros(size_t count) {
    bytes_.append(count, '\0');
    return *this;
  }

  size_t size() const { return bytes_.size() - start_; }

 private:
  std::string& bytes_;
  size_t start_;
};

// A record that has a type and nothing else, such as the end of a stream.
inline void AppendEmptyRecord(std::string& bytes, uint16_t type) {
  AppendLe<uint16_t>(bytes, type);
  AppendLe<uint16_t>(bytes, 0);
}

}  // namespace qv::wks
