// The texts of an Excel file: bytes of a code page up to BIFF5, Unicode in BIFF8.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/worksheets/records.h"

namespace qv::wks::biff {

// Reads a record from front to back, and on through the kContinue records that follow it.
class Cursor {
 public:
  Cursor(std::string_view data, RecordReader& following) : rest_(data), following_(following) {}

  bool AtEnd() const;
  // An unsigned number of that many bytes.
  size_t Number(size_t size);
  void Skip(size_t size);
  // All of `size` bytes, or as many as the present record still has.
  std::string_view Piece(size_t size);
  bool AtBreak() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  RecordReader& following_;
};

// How one workbook stores its texts.
struct TextCoding {
  // Reads a text whose length, in characters, has been read. Throws for one that needs a code page
  // that is unknown here.
  std::string Read(Cursor& cursor, size_t length) const;

  bool unicode = false;
  int code_page = 1252;
};

}  // namespace qv::wks::biff
