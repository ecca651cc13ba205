#include <algorithm>
#include <optional>
#include <utility>

#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/worksheets/lotus/format_byte.h"
#include "platform/worksheets/lotus/lotus.h"
#include "platform/worksheets/lotus/quattro_formats.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace lotus;
using enum LotusVersion;

struct Dialect {
  LotusVersion version;
  bool paged;          // a cell begins with column, page, row and style, not format, column and row
  bool counted_texts;  // a text has its length in front, not a zero behind
  bool aligned_results;  // the text that a formula gave begins, as a label does, with its alignment
};

constexpr Dialect kDialects[] = {
    {.version = kWks},
    {.version = kWk1},
    {.version = kWr1},
    {.version = kWq1, .counted_texts = true},
    {.version = kWq2, .paged = true, .counted_texts = true},
    {.version = kWb1, .paged = true, .aligned_results = true},
    {.version = kWb2, .paged = true, .aligned_results = true},
};

const Dialect* DialectOf(std::string_view head) {
  const Record start = {.data = head};
  if (head.size() < 6 || start.Word(0) != kBegin || start.Word(2) != 2) return nullptr;
  const auto found = std::ranges::find(kDialects, LotusVersion{start.Word(4)}, &Dialect::version);
  return found != std::end(kDialects) ? found : nullptr;
}

class LotusReader {
 public:
  LotusReader(std::string_view file, const Dialect& dialect) : file_(file), dialect_(dialect) {}

  Workbook Read() && {
    book_.PageAt(0);
    RecordReader records(file_);
    for (Record record = records.Next(); record.type != kEnd; record = records.Next()) {
      if (record.type == kPassword) ThrowEncrypted();
      CheckSize(record);
      if (record.type == kDimensions && !dialect_.paged) ReadBounds(record);
      ReadCell(record);
      if (dialect_.version == kWb1 || dialect_.version == kWb2) {
        ReadDefinitionWb(record);
      } else if (dialect_.version == kWq2) {
        ReadDefinitionWq2(record);
      } else {
        ReadDefinition(record);
      }
    }
    if (!IsPadding(file_.substr(records.position()))) ThrowDamaged();
    if (dialect_.paged) ApplyQuattroFormats(file_, book_);
    book_.Settle(DateSystem::k1900);
    return std::move(book_);
  }

 private:
  static constexpr size_t kNameSize = 16;

  // A length that was damaged shows in a record of a size that its type never has, in cells outside
  // the bounds that the sheet gives, or in an end that comes before the end of the file. From there
  // on every record would be read from the wrong place, so that the rest of the sheet is lost.
  void CheckSize(const Record& record) const {
    const size_t cell = dialect_.paged ? 6 : 5;
    switch (record.type) {
      case kInteger:
        return ExpectSize(record, cell + 2);
      case kNumber:
        return ExpectSize(record, cell + 8);
      case kDimensions:
        if (!dialect_.paged) ExpectSize(record, 8);
        return;
      case kFormula:
        // The compiled formula follows the number, with its length in front.
        if (!dialect_.paged && !dialect_.counted_texts) {
          ExpectSize(record, cell + 10 + record.Word(cell + 8));
        }
        return;
    }
  }

  static void ExpectSize(const Record& record, size_t size) {
    if (record.data.size() != size) ThrowDamaged();
  }

  void ReadBounds(const Record& record) {
    bounds_ = {.first_row = record.Word(2),
               .first_column = record.Word(0),
               .last_row = record.Word(6),
               .last_column = record.Word(4)};
  }

  // Bounds that are all zeros say nothing: some writers leave them so.
  bool WithinBounds(int row, int column) const {
    if (!bounds_ || *bounds_ == CellRange{}) return true;
    return row >= bounds_->first_row && row <= bounds_->last_row &&
           column >= bounds_->first_column && column <= bounds_->last_column;
  }

  // Files that were copied in blocks may have zeros or end-of-file marks behind their end.
  static bool IsPadding(std::string_view rest) {
    return std::ranges::all_of(rest, [](char byte) { return byte == '\0' || byte == '\x1A'; });
  }

  // The text that a formula gave follows it as a cell for the same place, and so replaces it.
  void ReadCell(const Record& record) {
    const size_t value = dialect_.paged ? 6 : 5;
    switch (record.type) {
      case kInteger:
        return Put(record, static_cast<double>(record.At<int16_t>(value)));
      case kNumber:
      case kFormula:
        return Put(record, record.At<double>(value));
      case kLabel:  // its first character is its alignment
        return Put(record, book_.AddText(TextIn(record.From(value + 1))));
      case kFormulaText:
        return Put(record, book_.AddText(TextIn(record.From(value + dialect_.aligned_results))));
    }
  }

  void Put(const Record& record, Content content) {
    if (dialect_.paged) {
      book_.PageAt(record.Byte(1))
          .cells.push_back(MakeCell(record.Word(2), record.Byte(0), content));
    } else {
      if (!WithinBounds(record.Word(3), record.Word(1))) ThrowDamaged();
      book_.PageAt(0).cells.push_back(
          MakeCell(record.Word(3), record.Word(1), content, FormatOfByte(record.Byte(0))));
    }
  }

  void ReadDefinition(const Record& record) {
    const bool symphony_name = record.type == kSymphonyName && dialect_.version == kWr1;
    if (record.type != kName && !symphony_name) return;
    const CellRange range = {record.Word(18), record.Word(16), record.Word(22), record.Word(20)};
    book_.names.push_back({TextIn(record.Bytes(0, kNameSize)), 0, range});
  }

  void ReadDefinitionWq2(const Record& record) {
    if (record.type == kPageBeginWq2) page_ = record.Byte(0);
    if (record.type == kPageNameWq2) NamePage(record);
    if (record.type == kName && record.Word(20) == record.Word(26)) {
      const CellRange range = {record.Word(18), record.Word(16), record.Word(24), record.Word(22)};
      book_.names.push_back({TextIn(record.Bytes(0, kNameSize)), record.Word(20), range});
    }
  }

  void ReadDefinitionWb(const Record& record) {
    if (record.type == kPageBeginWb) page_ = record.Byte(0);
    if (record.type == kPageNameWb) NamePage(record);
    if (record.type == kName) ReadNameWb(record);
  }

  void ReadNameWb(const Record& record) {
    constexpr uint8_t kStateBits = 0x03;
    constexpr uint8_t kDefined = 0x01;
    constexpr uint16_t kKindBits = 0xFC00;
    constexpr uint16_t kOneCell = 0x0000;
    constexpr uint16_t kBlock = 0x1000;
    constexpr uint16_t kRowBits = 0x1FFF;
    if ((record.Byte(2) & kStateBits) != kDefined) return;
    const std::string_view name = record.Counted(3);
    const Record place = {.data = record.From(4 + name.size())};
    const uint16_t kind = place.Word(0) & kKindBits;
    if (kind != kOneCell && kind != kBlock) return;

    const size_t last = kind == kBlock ? 6 : 2;
    if (place.Byte(3) != place.Byte(last + 1)) return;  // it spans pages
    const CellRange range = {place.Word(4) & kRowBits, place.Byte(2),
                             place.Word(last + 2) & kRowBits, place.Byte(last)};
    book_.names.push_back({TextIn(name), place.Byte(3), range});
  }

  void NamePage(const Record& record) {
    std::string name = TextIn(record.data);
    if (!name.empty()) book_.PageAt(page_).name = std::move(name);
  }

  std::string TextIn(std::string_view field) const {
    return CodePage::Windows1252().Decode(dialect_.counted_texts ? Record{.data = field}.Counted(0)
                                                                 : UpToZero(field));
  }

  std::string_view file_;
  const Dialect& dialect_;
  uint8_t page_ = 0;
  std::optional<CellRange> bounds_;
  Workbook book_;
};

}  // namespace

bool IsLotus(std::string_view head) { return DialectOf(head) != nullptr; }

Workbook ReadLotus(std::string_view file) {
  const Dialect* dialect = DialectOf(file);
  if (dialect == nullptr) ThrowForeign();
  return LotusReader(file, *dialect).Read();
}

}  // namespace qv::wks
