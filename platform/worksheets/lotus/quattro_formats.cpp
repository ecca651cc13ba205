/*
 * Has libwps parse a Quattro Pro file in a separate process and copies the number formats it finds
 * onto cells that were read before. A listener there turns each formatted cell into a small
 * record, the records come back as one string, and ApplyQuattroFormats() matches them to the book
 * by page, row and column. Writer and reader of these records share their layout: words at 0, 2
 * and 4, bytes at 6 and 7.
 */
#include "platform/worksheets/lotus/quattro_formats.h"

#include <librevenge-generators/librevenge-generators.h>
#include <librevenge-stream/librevenge-stream.h>
#include <libwps/libwps.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "platform/worksheets/isolation.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using librevenge::RVNGPropertyList;

std::string TextOf(const RVNGPropertyList& properties, const char* key) {
  return properties[key] != nullptr ? properties[key]->getStr().cstr() : "";
}

int NumberOf(const RVNGPropertyList& properties, const char* key) {
  return properties[key] != nullptr ? properties[key]->getInt() : 0;
}

// A number without decimal places gets 0, and one with more than kMostDecimals is cut to that,
// which also makes it fit the byte. Any other type gives a default format.
NumberFormat FormatOf(const RVNGPropertyList& style) {
  using enum NumberFormat::Kind;
  const std::string type = TextOf(style, "librevenge:value-type");
  if (type == "date") return {kDate};
  if (type == "time") return {kTime};
  if (type != "number") return {};
  const int decimals = std::clamp(NumberOf(style, "number:decimal-places"), 0, kMostDecimals);
  return {kFixed, static_cast<uint8_t>(decimals)};
}

// Makes a record of each cell that has a format: page, row, column, kind and decimals. The base
// class is there to ignore the many other things that libwps tells.
class FormatListener : public librevenge::RVNGTextSpreadsheetGenerator {
 public:
  FormatListener(librevenge::RVNGStringVector& ignored, std::string& records)
      : RVNGTextSpreadsheetGenerator(ignored), records_(records) {}

  void defineSheetNumberingStyle(const RVNGPropertyList& style) override {
    // Cells name their style, so it has to be defined before the first cell that uses it.
    styles_[TextOf(style, "librevenge:name")] = FormatOf(style);
  }

  void openSheet(const RVNGPropertyList&) override { ++page_; }

  void openSheetCell(const RVNGPropertyList& cell) override {
    // A name that was not defined, or is absent, yields a default format.
    const NumberFormat format = styles_[TextOf(cell, "librevenge:numbering-name")];
    if (format.kind == NumberFormat::Kind::kGeneral) return;
    RecordWriter record(records_, 0);
    record.Word(page_).Word(NumberOf(cell, "librevenge:row"));
    record.Word(NumberOf(cell, "librevenge:column"));
    record.Byte(static_cast<uint8_t>(format.kind)).Byte(format.decimals);
  }

 private:
  std::string& records_;
  std::map<std::string, NumberFormat> styles_;
  // The first sheet raises this to 0, so that it agrees with the index in the book's pages.
  int page_ = -1;
};

std::string ListFormats(std::string_view file) {
  librevenge::RVNGStringStream input(reinterpret_cast<const unsigned char*>(file.data()),
                                     file.size());
  // The base class wants a place for the text it generates; it is dropped on return.
  librevenge::RVNGStringVector ignored;
  std::string records;
  FormatListener listener(ignored, records);
  // Thrown in the child, this reaches the parent only as a missing answer, which is thrown anew
  // there.
  if (libwps::WPSDocument::parse(&input, &listener) != libwps::WPS_OK) ThrowDamaged();
  return records;
}

}  // namespace

void ApplyQuattroFormats(std::string_view file, Workbook& book) {
  const auto listed = ParseIsolated(file.size(), [&] { return ListFormats(file); });
  if (!listed) ThrowDamaged();

  std::map<std::tuple<int, int, int>, NumberFormat> formats;
  // No end record closes the list, so the position decides. An empty list leaves all cells as they
  // are, and of two records for one cell the later counts.
  for (RecordReader records(*listed); records.position() < listed->size();) {
    const Record record = records.Next();
    formats[{record.Word(0), record.Word(2), record.Word(4)}] = {
        static_cast<NumberFormat::Kind>(record.Byte(6)), record.Byte(7)};
  }
  for (int page = 0; page < std::ssize(book.pages); ++page) {
    for (Cell& cell : book.pages[page].cells) {
      const auto found = formats.find({page, cell.row, cell.column});
      if (found != formats.end()) cell.format = found->second;
    }
  }
}

}  // namespace qv::wks
