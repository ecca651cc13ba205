/*
 * Reads the records of an Excel workbook one after another into a Workbook. Read takes the version
 * from the first record and then reads either a bare worksheet or the globals and the sheets they
 * lead to. ReadSheet offers each record to ReadCell first and to ReadDefinition when it holds no
 * cell. Definitions gather formats, styles, shared texts and names in members that later cells
 * look up by position or number, so records must be handled in the order of the file. Names and
 * dates are settled at the end.
 */
#include <bit>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/worksheets/excel/biff.h"
#include "platform/worksheets/excel/compound_file.h"
#include "platform/worksheets/excel/excel.h"
#include "platform/worksheets/excel/names.h"
#include "platform/worksheets/excel/number_formats.h"
#include "platform/worksheets/excel/texts.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace biff;

bool IsBegin(uint16_t type) {
  return type == kBegin2 || type == kBegin3 || type == kBegin4 || type == kBegin5;
}

int VersionOf(const Record& begin) {
  // BIFF5 and BIFF8 begin with the same record type, and only its first word tells them apart.
  if (begin.type == kBegin5) return begin.Word(0) == kVersion8 ? 8 : 5;
  return begin.type == kBegin4 ? 4 : begin.type == kBegin3 ? 3 : 2;
}

// Bit 1 chooses between a signed whole number of 30 bits and the upper 30 bits of a double, whose
// other bits are 0; bit 0 divides by 100. 49383 is 12345 * 4 + 3, so both flags are set and the
// result is 123.45.
double Unpack(uint32_t packed) {
  const double number = packed & kWhole ? static_cast<int32_t>(packed) >> 2
                                        : std::bit_cast<double>(uint64_t{packed & ~3u} << 32);
  return packed & kHundredths ? number / 100 : number;
}

std::string_view ErrorText(uint8_t code) {
  constexpr std::pair<uint8_t, std::string_view> kErrors[] = {
      {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"},
      {0x17, "#REF!"},  {0x1D, "#NAME?"},  {0x24, "#NUM!"},
  };
  for (const auto& [known, text] : kErrors) {
    if (known == code) return text;
  }
  // Also the answer for a code that the table does not list.
  return "#N/A";
}

// The size of a record that holds a cell, where its type fixes it. A record of another size has a
// damaged length, and every record after it would be read from the wrong place.
std::optional<size_t> CellRecordSize(uint16_t type, int version) {
  switch (type) {
    case kInteger2:
    case kBooleanOrError2:
      return 9;
    case kNumber2:
      return 15;
    case kNumber3:
      return 14;
    case kPackedNumber:
    case kSharedLabel:
      return 10;
    case kBooleanOrError3:
      return 8;
    case kDimensions:
      return version == 8 ? 14 : 10;
    default:
      return std::nullopt;
  }
}

void CheckSize(const Record& record, int version) {
  const std::optional<size_t> size = CellRecordSize(record.type, version);
  if (size && record.data.size() != *size) ThrowDamaged();
  // A row, a first column, numbers of six bytes each and a last column.
  if (record.type == kPackedNumbers && (record.data.size() < 12 || record.data.size() % 6 != 0)) {
    ThrowDamaged();
  }
}

class ExcelReader {
 public:
  explicit ExcelReader(std::string_view bytes)
      : bytes_(bytes), records_(bytes, 0, kLongestRecord) {}

  // Moves the workbook out at the end, so a reader serves for one call.
  Workbook Read() && {
    const Record begin = NextBegin();
    version_ = VersionOf(begin);
    // Must be set before the first text is read, as every text goes through coding_.
    coding_.unicode = version_ == 8;
    if (begin.Word(2) == kWorksheet) {
      ReadSheet(0, "Sheet1");
    } else if (begin.Word(2) == kGlobals || begin.Word(2) == kWorkbook4) {
      ReadGlobals();
      ReadListedSheets();
    } else {
      ThrowForeign();
    }
    // The names can only be matched to pages now, because the map is filled as the sheets are
    // read.
    book_.names = names_.Ranges(page_of_sheet_);
    // A record that changes the date system may stand among the definitions of any sheet, so it is
    // final only here.
    book_.Settle(dates_);
    return std::move(book_);
  }

 private:
  struct ListedSheet {
    int number;
    uint32_t offset;
    std::string name;
  };

  Record NextBegin() {
    const Record begin = records_.Next();
    if (!IsBegin(begin.type)) ThrowDamaged();
    return begin;
  }

  void ReadGlobals() {
    for (Record record = records_.Next(); record.type != kEnd; record = records_.Next()) {
      if (record.type == kSheet && version_ >= 5) {
        ListSheet(record);
      } else if (record.type == kSheetFollows && version_ == 4) {
        ReadFollowingSheet(record);
      } else {
        ReadDefinition(record);
      }
    }
  }

  // Charts and macros are listed too.
  void ListSheet(const Record& record) {
    // Counted for every entry, also for those not listed below, so that the numbers agree with the
    // sheet numbers in the formulas of names.
    const int number = sheet_count_++;
    if (record.Byte(5) == 0)
      listed_.push_back({number, record.At<uint32_t>(0), TextAt(record, 6, 1)});
  }

  // In a BIFF4 workbook each sheet is a file of its own, with its own formats.
  void ReadFollowingSheet(const Record& record) {
    std::string name = TextAt(record, 4, 1);
    // Styles and unnumbered formats are found by position, so leftovers of the sheet before would
    // shift those of this one.
    formats_.clear();
    format_of_style_.clear();
    if (NextBegin().Word(2) != kWorksheet) return SkipToEnd();
    ReadSheet(sheet_count_++, std::move(name));
  }

  void ReadListedSheets() {
    size_t read = 0;
    for (ListedSheet& sheet : listed_) {
      // Each listed sheet is reached by its offset from the start of the records, not by reading
      // on from the globals.
      records_ = RecordReader(bytes_, sheet.offset, kLongestRecord);
      if (NextBegin().Word(2) == kGlobals) ThrowDamaged();
      ReadSheet(sheet.number, std::move(sheet.name));
      // Sheets that overlap could make a small file fill the memory.
      read += records_.position() - sheet.offset;
      if (read > bytes_.size()) ThrowDamaged();
    }
  }

  void ReadSheet(int number, std::string name) {
    // Sheet numbers may have gaps where pages have none: with a chart as sheet 1, sheets 0 and 2
    // become pages 0 and 1.
    page_of_sheet_[number] = static_cast<int>(std::ssize(book_.pages));
    book_.pages.push_back({.name = std::move(name)});
    sheet_ = number;
    for (Record record = records_.Next(); record.type != kEnd; record = records_.Next()) {
      // Comes before any field is used, and PutPackedNumbers relies on it for its loop.
      CheckSize(record, version_);
      if (IsBegin(record.type)) {
        SkipToEnd();  // a chart that lies on the sheet
      } else if (!ReadCell(record)) {
        ReadDefinition(record);
      }
    }
    // A formula announced a text that never came.
    if (awaiting_text_) ThrowDamaged();
  }

  void SkipToEnd() {
    // The depth starts at 1 because the caller has already taken the opening record; inner blocks
    // raise it, so their ends do not stop the loop.
    for (size_t depth = 1; depth > 0;) {
      const uint16_t type = records_.Next().type;
      if (IsBegin(type)) ++depth;
      if (type == kEnd) --depth;
    }
  }

  void ReadDefinition(const Record& record) {
    switch (record.type) {
      case kPassword:
        ThrowEncrypted();
      case kCodePage:
        coding_.code_page = record.Word(0);
        break;
      case kDateMode:
        dates_ = record.Word(0) == 1 ? DateSystem::k1904 : DateSystem::k1900;
        break;
      case kFormat2:
      case kFormat4:
        return ReadFormat(record);
      case kCellStyle3:
      case kCellStyle4:
        // Cells refer to a style by its position, so each style record must add exactly one entry.
        return format_of_style_.push_back(record.Byte(1));
      case kCellStyle5:
        return format_of_style_.push_back(record.Word(2));
      case kSharedTexts:
        return ReadSharedTexts(record);
      case kLinkedBook:
        return names_.AddLinkedBook(record);
      case kLinkedSheets:
        // Only BIFF8 formulas go through this table; those of BIFF5 carry their sheet numbers
        // themselves.
        if (version_ == 8) names_.AddLinkedSheets(Cursor(record.data, records_));
        break;
      case kName:
      case kName3:
        return names_.Add(record, records_, version_, coding_, sheet_);
    }
  }

  // Before BIFF5 the formats are numbered as they come.
  void ReadFormat(const Record& record) {
    const bool numbered = record.type == kFormat4 && version_ >= 5;
    // The size of the map is the next free number only while nothing else is put into it, which
    // holds because all formats of these versions come this way.
    const int number = numbered ? record.Word(0) : static_cast<int>(formats_.size());
    Cursor cursor(record.From(record.type == kFormat4 ? 2 : 0), records_);
    // The length of the picture takes two bytes in BIFF8 and one before.
    const size_t length = cursor.Number(version_ == 8 ? 2 : 1);
    // The codes of a picture are the same in every code page, known here or not.
    formats_[number] = FormatOfPicture(TextCoding{coding_.unicode}.Read(cursor, length));
  }

  void ReadSharedTexts(const Record& record) {
    Cursor cursor(record.From(8), records_);
    // The count comes from the file; the end of the data stops the loop earlier if it promises too
    // much. The order of the texts is the index that shared labels use.
    for (auto count = record.At<uint32_t>(4); count > 0 && !cursor.AtEnd(); --count) {
      shared_texts_.push_back(book_.AddText(coding_.Read(cursor, cursor.Number(2))));
    }
  }

  // False for a record that holds no cell.
  bool ReadCell(const Record& record) {
    // The old layout has three bytes of attributes after row and column, the later one a style
    // word, so the value starts at 7 or at 6. The type kFormula occurs in both layouts, and only
    // the version decides.
    const bool old = record.type <= kBooleanOrError2 || (record.type == kFormula && version_ == 2);
    const size_t value = old ? 7 : 6;
    switch (record.type) {
      case kInteger2:
        return Put(record, old, static_cast<double>(record.Word(value)));
      case kNumber2:
      case kNumber3:
        return Put(record, old, record.At<double>(value));
      case kPackedNumber:
        return Put(record, old, Unpack(record.At<uint32_t>(value)));
      case kPackedNumbers:
        return PutPackedNumbers(record);
      case kLabel2:
      case kLabel3:
      case kRichLabel:
        return Put(record, old, book_.AddText(TextAt(record, value, old ? 1 : 2)));
      case kSharedLabel:
        // Checked before the lookup, since the index is taken from the file.
        if (record.At<uint32_t>(value) >= shared_texts_.size()) ThrowDamaged();
        return Put(record, old, shared_texts_[record.At<uint32_t>(value)]);
      case kBooleanOrError2:
      case kBooleanOrError3:
        return Put(record, old, BooleanOrError(record.Byte(value), record.Byte(value + 1) != 0));
      case kFormula:
      case kFormula3:
      case kFormula4:
        return Put(record, old, FormulaResult(record, value));
      case kFormulaText2:
      case kFormulaText3:
        return CompleteFormula(record);
      default:
        // Lets ReadSheet try the record as a definition.
        return false;
    }
  }

  Content BooleanOrError(uint8_t code, bool error) {
    if (error) return FailedFormula{book_.AddText(ErrorText(code))};
    return code != 0;
  }

  // What is no number is marked by two last bytes that no number has.
  Content FormulaResult(const Record& record, size_t at) {
    enum : uint8_t { kTextFollows, kBoolean, kError };
    // The text must arrive before the next formula, or it could be given to the wrong cell.
    if (awaiting_text_) ThrowDamaged();
    if (record.Word(at + 6) != 0xFFFF) return record.At<double>(at);
    const uint8_t kind = record.Byte(at);
    if (kind == kBoolean || kind == kError)
      return BooleanOrError(record.Byte(at + 2), kind == kError);
    // The cell is not there yet: Put adds it after this returns, and the present size will be its
    // index.
    if (kind == kTextFollows) awaiting_text_ = cells().size();
    // Stands in until CompleteFormula replaces it; for a kind other than those above, the cell
    // stays an empty text.
    return Text{};
  }

  bool CompleteFormula(const Record& record) {
    // A text that no formula waits for is left alone, and ReadDefinition ignores it as well.
    if (!awaiting_text_) return false;
    cells()[*awaiting_text_].content =
        book_.AddText(TextAt(record, 0, record.type == kFormulaText2 ? 1 : 2));
    awaiting_text_.reset();
    return true;
  }

  // A cell in the layout of BIFF2 names its format itself; the later ones name a style.
  bool Put(const Record& record, bool old, Content content) {
    // The format number is in the low six bits of the byte, so the upper two must be masked off.
    const NumberFormat format = old ? Format(record.Byte(5) & 0x3F) : FormatOfStyle(record.Word(4));
    cells().push_back(MakeCell(record.Word(0), record.Word(2), content, format));
    return true;
  }

  bool PutPackedNumbers(const Record& record) {
    int column = record.Word(2);
    // Four bytes of row and first column come first and the last column ends the record; the
    // strict comparison keeps that word from being read as a number. With 18 bytes the loop runs
    // at 4 and 10 and stops at 16, which gives two cells.
    for (size_t at = 4; at + 6 < record.data.size(); at += 6) {
      cells().push_back(MakeCell(record.Word(0), column++, Unpack(record.At<uint32_t>(at + 2)),
                                 FormatOfStyle(record.Word(at))));
    }
    return true;
  }

  NumberFormat FormatOfStyle(size_t style) const {
    // A style number beyond those read gives a plain number instead of a failure.
    return style < format_of_style_.size() ? Format(format_of_style_[style]) : NumberFormat{};
  }

  NumberFormat Format(int number) const {
    const auto found = formats_.find(number);
    // A format that the file defines goes before the built-in one of the same number.
    return found != formats_.end() ? found->second : BuiltInFormat(number);
  }

  std::string TextAt(const Record& record, size_t offset, size_t length_size) {
    Cursor cursor(record.From(offset), records_);
    // The length stands right before the text, so reading it also moves the cursor to the first
    // character.
    return coding_.Read(cursor, cursor.Number(length_size));
  }

  // The page being read is the last one, so this may only be called after ReadSheet has added it.
  std::deque<Cell>& cells() { return book_.pages.back().cells; }

  std::string_view bytes_;
  RecordReader records_;
  int version_ = 0;
  TextCoding coding_;
  DateSystem dates_ = DateSystem::k1900;
  std::map<int, NumberFormat> formats_;
  std::vector<uint16_t> format_of_style_;
  std::vector<Text> shared_texts_;
  Names names_;

  int sheet_count_ = 0;
  std::vector<ListedSheet> listed_;
  std::map<int, int> page_of_sheet_;
  int sheet_ = 0;
  std::optional<size_t> awaiting_text_;  // the cell of a formula whose text is still to come

  Workbook book_;
};

}  // namespace

bool IsExcel(std::string_view head) {
  if (IsCompoundFile(head)) return true;
  constexpr int kLongestBegin = 20;
  const Record start = {.data = head};
  // Four bytes are needed for the type and the length of the first record. The limit on the length
  // keeps out other files that happen to start with one of the types.
  return head.size() >= 4 && IsBegin(start.Word(0)) && start.Word(2) <= kLongestBegin;
}

Workbook ReadExcel(std::string file) {
  if (IsCompoundFile(file)) file = UnwrapWorkbook(file);
  // The reader only views the bytes, so the file is kept here until Read has returned.
  return ExcelReader(file).Read();
}

}  // namespace qv::wks
