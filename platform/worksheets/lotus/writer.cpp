/*
 * Turns the first page of a workbook into a string of records, the version first, then the extent,
 * the column widths and the cells, each record getting its size when its RecordWriter is
 * destroyed, before the next one starts.
 */
#include <algorithm>
#include <string>

#include "platform/system/encoding.h"
#include "platform/worksheets/lotus/format_byte.h"
#include "platform/worksheets/lotus/lotus.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace lotus;

void WriteCell(std::string& bytes, const Workbook& book, const Cell& cell, LotusVersion version) {
  const Text* text = std::get_if<Text>(&cell.content);
  RecordWriter record(bytes, text != nullptr ? kLabel : kNumber);
  record.Byte(FormatByte(cell.format)).Word(cell.column).Word(cell.row);
  if (text == nullptr) {
    record.Add<double>(NumberOf(cell));
    return;
  }
  const std::string label = CodePage::Windows1252().Encode(book.TextOf(*text));
  record.Byte(kLeftAligned);
  // A kWq1 text follows a one-byte count, so no more than 255 bytes fit; the other versions end it
  // with a zero.
  if (version == LotusVersion::kWq1) {
    record.Counted(label);
  } else {
    record.Bytes(label).Byte(0);
  }
}

}  // namespace

std::string WriteLotus(const Workbook& book, LotusVersion version) {
  const Page& page = book.pages.front();
  // Without widths this gives 0, as -1 would be written as 65535.
  const int last_column = std::max(static_cast<int>(std::ssize(page.widths)) - 1, 0);
  std::string bytes;
  RecordWriter(bytes, kBegin).Word(static_cast<uint16_t>(version));
  RecordWriter(bytes, kDimensions).Word(0).Word(0).Word(last_column).Word(page.LastRow());
  for (int column = 0; const int width : page.widths) {
    RecordWriter(bytes, kColumnWidth).Word(column++).Byte(width);
  }
  for (const Cell& cell : page.cells) WriteCell(bytes, book, cell, version);
  AppendEmptyRecord(bytes, kEnd);
  return bytes;
}

}  // namespace qv::wks
