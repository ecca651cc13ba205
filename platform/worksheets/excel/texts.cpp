#include "platform/worksheets/excel/texts.h"

#include <fmt/format.h>

#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/worksheets/excel/biff.h"

namespace qv::wks::biff {
namespace {

// Excel has numbers of its own for two code pages, and some writers claim Unicode for bytes.
int UsualNumber(int code_page) {
  switch (code_page) {
    case 0x8000:
      return 10000;
    case 0x8001:
    case 367:
    case 1200:
      return 1252;
    default:
      return code_page;
  }
}

std::string ReadBytes(Cursor& cursor, size_t length, int code_page) {
  std::string bytes;
  while (bytes.size() < length) bytes += cursor.Piece(length - bytes.size());
  if (IsAscii(bytes)) return bytes;
  const CodePage* page = CodePage::Find(UsualNumber(code_page));
  if (page == nullptr) {
    throw Error(kInvalidFileFormat,
                fmt::format("The worksheet's code page {} is not supported.", code_page));
  }
  return page->Decode(bytes);
}

// Characters are 16 bits wide, or 8 with the zeros left out. Each kContinue record says which anew,
// and some writers leave a record with nothing but that, so that the next one says it again.
std::string ReadCharacters(Cursor& cursor, size_t length, bool wide) {
  std::string units;
  while (units.size() < 2 * length) {
    while (cursor.AtBreak()) wide = cursor.Number(1) & kWide;
    const size_t missing = 2 * length - units.size();
    const std::string_view piece = cursor.Piece(wide ? missing : missing / 2);
    if (wide) {
      if (piece.size() % 2 != 0) ThrowDamaged();
      units += piece;
    } else if (piece.size() == length && IsAscii(piece)) {
      return std::string(piece);
    } else {
      for (const char byte : piece) units += {byte, '\0'};
    }
  }
  return DecodeUtf16Le(units);
}

std::string ReadUnicode(Cursor& cursor, size_t length) {
  if (length == 0 && cursor.AtEnd()) return {};
  const size_t flags = cursor.Number(1);
  const size_t font_runs = flags & kRich ? cursor.Number(2) : 0;
  const size_t phonetics = flags & kPhonetic ? cursor.Number(4) : 0;
  std::string text = ReadCharacters(cursor, length, flags & kWide);
  cursor.Skip(4 * font_runs + phonetics);
  return text;
}

}  // namespace

bool Cursor::AtEnd() const { return rest_.empty() && following_.NextType() != kContinue; }

size_t Cursor::Number(size_t size) {
  size_t number = 0;
  for (size_t i = 0; i < size; ++i) number |= size_t{static_cast<uint8_t>(Piece(1)[0])} << (8 * i);
  return number;
}

void Cursor::Skip(size_t size) {
  while (size > 0) size -= Piece(size).size();
}

std::string_view Cursor::Piece(size_t size) {
  while (rest_.empty()) {
    if (AtEnd()) ThrowDamaged();
    rest_ = following_.Next().data;
  }
  const std::string_view piece = rest_.substr(0, size);
  rest_.remove_prefix(piece.size());
  return piece;
}

std::string TextCoding::Read(Cursor& cursor, size_t length) const {
  return unicode ? ReadUnicode(cursor, length) : ReadBytes(cursor, length, code_page);
}

}  // namespace qv::wks::biff
