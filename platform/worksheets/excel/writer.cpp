/*
 * Builds the stream of a workbook in memory, first the globals and then the first page of the book
 * as its only sheet, and wraps it into a compound file. The records are appended to one string, so
 * the order of calls is their order in the file. Cells refer to styles and texts by number alone:
 * StyleOf() relies on the order in which WriteStyles() puts the styles down, and WriteCells()
 * counts the texts just as WriteSharedTexts() stored them.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/worksheets/excel/biff.h"
#include "platform/worksheets/excel/compound_file.h"
#include "platform/worksheets/excel/excel.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace biff;

// Excel wants 15 styles of its own and then the default of a cell. Ours follow, one for each
// picture of Pictures().
constexpr int kGeneralStyle = 15;
constexpr int kDateStyle = 16;
constexpr int kDateTimeStyle = 17;
constexpr int kTimeStyle = 18;
// One style for each number of decimals, from none up: 2 decimals give 19 + 2 = 21, the style of
// the picture 0.00, which is at index 5 of Pictures().
constexpr int kFirstFixedStyle = 19;
constexpr int kFirstOwnFormat = 164;

// Picture i becomes style kGeneralStyle + 1 + i, so the order is bound to the style constants. One
// put in anywhere but at the end shifts those behind it.
std::vector<std::string> Pictures() {
  std::vector<std::string> pictures = {"yyyy\\-mm\\-dd", "yyyy\\-mm\\-dd\\ hh:mm:ss", "hh:mm:ss",
                                       "0"};
  for (int decimals = 1; decimals <= kMostDecimals; ++decimals) {
    pictures.push_back("0." + std::string(decimals, '0'));
  }
  return pictures;
}

// A cell shown as a date must hold a DateTime, or std::get throws. Decimals beyond kMostDecimals
// would name a style that WriteStyles() has not written.
int StyleOf(const Cell& cell) {
  switch (cell.format.kind) {
    case NumberFormat::Kind::kFixed:
      return kFirstFixedStyle + cell.format.decimals;
    case NumberFormat::Kind::kDate:
      return std::get<DateTime>(cell.content).HasTime() ? kDateTimeStyle : kDateStyle;
    case NumberFormat::Kind::kTime:
      return kTimeStyle;
    default:
      return kGeneralStyle;
  }
}

void WriteBegin(std::string& bytes, uint16_t what) {
  constexpr uint16_t kBuild = 3515;
  constexpr uint16_t kYear = 1996;
  RecordWriter(bytes, kBegin5)
      .Word(kVersion8)
      .Word(what)
      .Word(kBuild)
      .Word(kYear)
      .Zeros(4)
      .Add<uint32_t>(6);
}

void WriteWindow(std::string& bytes) {
  constexpr uint16_t kScrollBarsAndTabs = 0x38;
  RecordWriter window(bytes, kWindow);
  window.Word(0).Word(0).Word(16000).Word(9000).Word(kScrollBarsAndTabs);
  window.Word(0).Word(0).Word(1).Word(600);  // the sheet in view, and the share of the tabs
}

void WriteFonts(std::string& bytes) {
  constexpr int kFontsExpected = 4;
  constexpr uint16_t kTenPoints = 200;
  constexpr uint16_t kAutomaticColour = 0x7FFF;
  constexpr uint16_t kNormalWeight = 400;
  constexpr std::string_view kFace = "Arial";
  for (int i = 0; i < kFontsExpected; ++i) {
    RecordWriter font(bytes, kFont);
    font.Word(kTenPoints).Word(0).Word(kAutomaticColour).Word(kNormalWeight).Zeros(6);
    font.Word(kFace.size()).Bytes(kFace);  // the high byte of the length serves as the flags
  }
}

void WriteStyle(std::string& bytes, int format, bool of_cell) {
  constexpr uint16_t kLockedCell = 0x0001;
  constexpr uint16_t kLockedParent = 0xFFF5;
  constexpr uint8_t kAlignedAtBottom = 0x20;
  constexpr uint8_t kHasOwnFormat = 0x04;
  constexpr uint16_t kDefaultColours = 0x20C0;
  RecordWriter style(bytes, kCellStyle5);
  style.Word(0).Word(format).Word(of_cell ? kLockedCell : kLockedParent);
  style.Byte(kAlignedAtBottom).Zeros(2).Byte(format != 0 ? kHasOwnFormat : 0);
  style.Zeros(8).Word(kDefaultColours);
}

void WriteStyles(std::string& bytes) {
  const std::vector<std::string> pictures = Pictures();
  for (int format = kFirstOwnFormat; const std::string& picture : pictures) {
    RecordWriter(bytes, kFormat4).Word(format++).Word(picture.size()).Byte(0).Bytes(picture);
  }
  for (int style = 0; style <= kGeneralStyle; ++style) WriteStyle(bytes, 0, style == kGeneralStyle);
  // Formats and styles run in step: style 21 points to format 169.
  for (int i = 0; i < std::ssize(pictures); ++i) WriteStyle(bytes, kFirstOwnFormat + i, true);

  constexpr uint16_t kBuiltInNormal = 0x8000;
  RecordWriter(bytes, kNamedStyle).Word(kBuiltInNormal).Byte(0).Byte(0xFF);
}

// The texts of all cells in their order, spread over as many records as they need.
class SharedTextWriter {
 public:
  // Equal texts are not merged, so the texts in use and the texts stored are the same count. It
  // must match the calls of Add() that follow.
  SharedTextWriter(std::string& bytes, uint32_t count) : bytes_(bytes) {
    record_.emplace(bytes_, kSharedTexts).Add<uint32_t>(count).Add<uint32_t>(count);
  }

  void Add(std::string_view text) {
    if (IsAscii(text)) return Add(text, 0);
    Add(EncodeUtf16Le(text), kWide);
  }

 private:
  // The length, in characters, is written once, but the flags again before each continued piece,
  // because a reader takes the width anew there. An empty text still gets its length and flags.
  void Add(std::string_view units, uint8_t flags) {
    // A text's head stays with its first character, which may take four bytes.
    if (Room() < 3 + 4) record_.emplace(bytes_, kContinue);
    record().Word(flags == kWide ? units.size() / 2 : units.size());
    while (true) {
      record().Byte(flags);
      // The flags byte is already in the record, so the room measured here is what is left for
      // characters.
      const std::string_view piece = units.substr(0, flags == kWide ? WideRoom(units) : Room());
      record().Bytes(piece);
      units.remove_prefix(piece.size());
      if (units.empty()) return;
      record_.emplace(bytes_, kContinue);
    }
  }

  // Begun by the constructor; a record that is full is replaced, never dropped.
  // NOLINTBEGIN(bugprone-unchecked-optional-access)
  RecordWriter& record() { return *record_; }
  size_t Room() const { return kLongestRecord - record_->size(); }
  // NOLINTEND(bugprone-unchecked-optional-access)

  // Neither a unit nor a surrogate pair is cut in two.
  size_t WideRoom(std::string_view units) const {
    // An odd room is rounded down, as 9 to 8. If the unit at byte 8 is the second half of a pair,
    // only 6 bytes go in and the whole pair opens the next record.
    const size_t room = Room() / 2 * 2;
    const bool in_pair = room < units.size() && (LoadLe<uint16_t>(units, room) & 0xFC00) == 0xDC00;
    return in_pair ? room - 2 : room;
  }

  std::string& bytes_;
  std::optional<RecordWriter> record_;
};

void WriteSharedTexts(std::string& bytes, const Workbook& book) {
  const auto is_text = [](const Cell& cell) { return std::holds_alternative<Text>(cell.content); };
  const std::deque<Cell>& cells = book.pages.front().cells;
  SharedTextWriter texts(bytes, std::ranges::count_if(cells, is_text));
  for (const Cell& cell : cells) {
    if (is_text(cell)) texts.Add(book.TextOf(std::get<Text>(cell.content)));
  }
}

void WriteGlobals(std::string& bytes, const Workbook& book) {
  constexpr uint16_t kUnicode = 1200;
  constexpr std::string_view kSheetName = "Sheet1";
  WriteBegin(bytes, kGlobals);
  RecordWriter(bytes, kCodePage).Word(kUnicode);
  WriteWindow(bytes);
  RecordWriter(bytes, kDateMode).Word(0);
  WriteFonts(bytes);
  WriteStyles(bytes);
  // The record's header takes 4 bytes, and its first field is the position of the sheet, which is
  // known only once the globals are complete.
  const size_t sheet_offset = bytes.size() + 4;
  RecordWriter(bytes, kSheet).Zeros(6).Word(kSheetName.size()).Bytes(kSheetName);
  WriteSharedTexts(bytes, book);
  AppendEmptyRecord(bytes, kEnd);
  // The sheet is expected right behind the end record, so nothing may be appended between this and
  // WriteSheet().
  StoreLe<uint32_t>(bytes, sheet_offset, bytes.size());
}

void WriteCells(std::string& bytes, const Page& page) {
  constexpr double kLargestPacked = (1 << 29) - 1;
  uint32_t texts = 0;
  for (const Cell& cell : page.cells) {
    const bool text = std::holds_alternative<Text>(cell.content);
    const double number = text ? 0 : NumberOf(cell);
    const bool packed = number == std::trunc(number) && std::abs(number) <= kLargestPacked;
    RecordWriter record(bytes, text ? kSharedLabel : packed ? kPackedNumber : kNumber3);
    record.Word(cell.row).Word(cell.column).Word(StyleOf(cell));
    if (text) {
      // Stays right only while this loop visits the cells in the same order as WriteSharedTexts().
      record.Add<uint32_t>(texts++);
    } else if (packed) {
      // The number sits in the upper 30 bits, sign included, which sets the limit above: 5 becomes
      // 20 with kWhole added. The shift is unsigned, so the spare sign bits of a negative number
      // drop off the top.
      record.Add<uint32_t>(static_cast<uint32_t>(static_cast<int32_t>(number)) << 2 | kWhole);
    } else {
      record.Add<double>(number);
    }
  }
}

void WriteSheet(std::string& bytes, const Page& page) {
  constexpr int kUnitsPerCharacter = 256;
  constexpr uint16_t kSelectedWithGrid = 0x06B6;
  constexpr uint16_t kDefaultGridColour = 64;
  WriteBegin(bytes, kWorksheet);
  for (int column = 0; const int width : page.widths) {
    RecordWriter record(bytes, kColumn);
    record.Word(column).Word(column).Word(width * kUnitsPerCharacter).Word(kGeneralStyle).Zeros(4);
    ++column;
  }
  // The ends are exclusive: a last row of 9 is given as 10, and three columns as 3.
  RecordWriter(bytes, kDimensions)
      .Zeros(4)
      .Add<uint32_t>(page.LastRow() + 1)
      .Word(0)
      .Word(page.widths.size())
      .Word(0);
  WriteCells(bytes, page);
  RecordWriter(bytes, kSheetWindow)
      .Word(kSelectedWithGrid)
      .Zeros(4)
      .Word(kDefaultGridColour)
      .Zeros(10);
  AppendEmptyRecord(bytes, kEnd);
}

}  // namespace

// The book must have a page. The globals start at the front of an empty string because the sheet's
// position is counted from there.
std::string WriteExcel(const Workbook& book) {
  std::string bytes;
  WriteGlobals(bytes, book);
  WriteSheet(bytes, book.pages.front());
  return WrapWorkbook(std::move(bytes));
}

}  // namespace qv::wks
