/*
 * Builds a WK3 stream from the first page of a workbook. Widths and formats go into records of
 * their own ahead of the cells, so a cell carries only its place and content. Cells must come by
 * row, and by column within a row, because the formats are gathered in one pass.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/worksheets/lotus/format_byte.h"
#include "platform/worksheets/lotus/lotus.h"
#include "platform/worksheets/lotus3/lotus3.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace lotus3;

// The fields add up to kBeginSize, 26 bytes, which IsLotus3 checks; the code page's group lands at
// offset 16, where the reader looks for it.
void WriteBegin(std::string& bytes, const Page& page) {
  constexpr uint16_t kRevision = 4;
  constexpr uint8_t kGroupOfCodePage850 = 1;
  const int last_column = std::max(static_cast<int>(std::ssize(page.widths)) - 1, 0);
  RecordWriter begin(bytes, kBegin);
  begin.Word(kWk3).Word(kRevision);
  begin.Zeros(4).Word(page.LastRow()).Byte(0).Byte(last_column);  // the first cell and the last
  begin.Zeros(4).Byte(kGroupOfCodePage850).Byte(2).Zeros(8);
}

void WriteWidths(std::string& bytes, const Page& page) {
  RecordWriter widths(bytes, kColumnWidths);
  widths.Zeros(4);
  for (int column = 0; const int width : page.widths) widths.Byte(column++).Byte(width);
}

// A record for each row that has any, with the formats from column A to the last that has one.
void WriteFormats(std::string& bytes, const Page& page) {
  std::optional<RecordWriter> formats;
  int row = -1;
  int column = 0;
  for (const Cell& cell : page.cells) {
    if (cell.format.kind == NumberFormat::Kind::kGeneral) continue;
    if (cell.row != row) {
      row = cell.row;
      column = 0;
      // emplace destroys the previous writer first, which fills in that row's size before the new
      // record starts.
      formats.emplace(bytes, kFormats).Byte(0).Byte(kFormatsOfRow).Word(row);
    }
    // Columns without a format get a default one: after column A, a format in C first adds one for
    // B.
    for (; column <= cell.column; ++column) {
      formats->Add<uint32_t>(FormatByte(column == cell.column ? cell.format : NumberFormat{}));
    }
  }
}

// frexp gives a fraction from 0.5 up to 1, so the highest of the 64 bits is set. For -3 it gives
// 0.75 and 2: the digits are 0.75 * 2^64 and the last word is kSignBit | 16384. Zero has no such
// bit and is written as all zeros.
void AddExtendedNumber(RecordWriter& record, double number) {
  int exponent = 0;
  const double fraction = std::frexp(std::abs(number), &exponent);
  record.Add<uint64_t>(static_cast<uint64_t>(std::ldexp(fraction, 64)));
  record.Word(number == 0 ? 0 : (number < 0 ? kSignBit : 0) | (exponent - 1 + kExponentBias));
}

void WriteCell(std::string& bytes, const Workbook& book, const Cell& cell) {
  const Text* text = std::get_if<Text>(&cell.content);
  RecordWriter record(bytes, text != nullptr ? kLabel : kNumber);
  record.Word(cell.row).Byte(0).Byte(cell.column);
  if (text == nullptr) return AddExtendedNumber(record, NumberOf(cell));
  record.Byte(lotus::kLeftAligned).Bytes(Lotus3CodePage().Encode(book.TextOf(*text))).Byte(0);
}

}  // namespace

std::string WriteLotus3(const Workbook& book) {
  const Page& page = book.pages.front();
  std::string bytes;
  WriteBegin(bytes, page);
  WriteWidths(bytes, page);
  WriteFormats(bytes, page);
  for (const Cell& cell : page.cells) WriteCell(bytes, book, cell);
  AppendEmptyRecord(bytes, kEnd);
  return bytes;
}

}  // namespace qv::wks
