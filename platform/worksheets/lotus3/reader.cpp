#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "platform/system/bytes.h"
#include "platform/system/text.h"
#include "platform/worksheets/lotus/format_byte.h"
#include "platform/worksheets/lotus3/lotus3.h"
#include "platform/worksheets/records.h"

namespace qv::wks {
namespace {

using namespace lotus3;

// In Lotus's multi-byte character set a control byte names the group of the character behind it.
// The first record names the group of those that stand alone.
const CodePage* CodePageOfGroup(uint8_t group) {
  constexpr std::pair<uint8_t, int> kGroups[] = {{0x01, 850},  {0x03, 1255}, {0x04, 1256},
                                                 {0x05, 1251}, {0x06, 852},  {0x08, 1254},
                                                 {0x0B, 874}};
  const auto found = std::ranges::find(kGroups, group, &std::pair<uint8_t, int>::first);
  return found != std::end(kGroups) ? CodePage::Find(found->second) : nullptr;
}

std::string DecodeMultiByte(std::string_view bytes, uint8_t default_group) {
  constexpr uint8_t kControlGroup = 0x0F;
  constexpr uint8_t kUnicodeGroup = 0x14;
  const Record label = {.data = bytes};
  std::string text;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const uint8_t byte = label.Byte(at);
    if (byte == '\t' || byte == '\n' || byte == '\r' || (byte >= ' ' && byte < 0x80)) {
      text += bytes[at];
    } else if (byte == kControlGroup) {
      const uint8_t control = label.Byte(++at);
      AppendCharacter(text, control < 0x80 ? control & 0x1F : control);
    } else if (byte == kUnicodeGroup) {
      text += DecodeUtf16Le(std::string{label.At<char>(at + 2), label.At<char>(at + 1)});
      at += 2;
    } else if (const CodePage* page = CodePageOfGroup(byte < ' ' ? byte : default_group)) {
      page->AppendDecoded(text, label.Bytes(byte < ' ' ? ++at : at, 1));
    } else {
      throw Error(kInvalidFileFormat, "The worksheet's character set is not supported.");
    }
  }
  return text;
}

// NA and ERR become the infinities that stand for them in the earlier formats.
double ExtendedNumber(const Record& record, size_t at) {
  constexpr int kNoNumber = 0x7FFF;
  constexpr uint8_t kDigitsOfNa = 0xD0;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const uint16_t high = record.Word(at + 8);
  const int exponent = high & ~kSignBit;
  if (exponent == kNoNumber) return record.Byte(at + 7) == kDigitsOfNa ? -kInfinity : kInfinity;
  const auto digits = static_cast<double>(record.At<uint64_t>(at));
  return std::ldexp(high & kSignBit ? -digits : digits, exponent - kExponentBias - 63);
}

// An even one is twice a whole number. An odd one has twelve bits to be scaled as three others say.
double SmallNumber(int16_t packed) {
  constexpr std::pair<double, double> kScales[] = {{5000, 1}, {500, 1},   {1, 20}, {1, 200},
                                                   {1, 2000}, {1, 20000}, {1, 16}, {1, 64}};
  if (packed % 2 == 0) return packed / 2.0;
  const auto [times, over] = kScales[packed >> 1 & 7];
  return (packed >> 4) * times / over;
}

// A row's formats have four bytes each. One with the top bit set is followed by a count of the
// further columns that have it too.
NumberFormat FormatOfColumn(const Record& formats, int column) {
  for (size_t at = 4; at + 4 <= formats.data.size();) {
    const bool repeated = formats.Byte(at + 3) & 0x80;
    column -= repeated ? 1 + formats.Byte(at + 4) : 1;
    if (column < 0) return FormatOfByte(formats.Byte(at));
    at += repeated ? 5 : 4;
  }
  return {};
}

class Lotus3Reader {
 public:
  Workbook Read(std::string_view file) && {
    RecordReader records(file);
    default_group_ = std::max<uint8_t>(records.Next().Byte(16), 1);
    for (Record record = records.Next(); record.type != kEnd; record = records.Next()) {
      CheckSize(record);
      ReadRecord(record);
    }
    ApplyFormats();
    book_.Settle(DateSystem::k1900);
    return std::move(book_);
  }

 private:
  using PageAndRow = std::pair<int, int>;

  // A number of a size that its type never has means a damaged length, and every record after it
  // would be read from the wrong place.
  static void CheckSize(const Record& record) {
    constexpr size_t kPlace = 4;
    const size_t size = record.type == kNumber        ? kPlace + 10
                        : record.type == kSmallNumber ? kPlace + 2
                                                      : record.data.size();
    if (record.data.size() != size) ThrowDamaged();
  }

  // The text that a formula gave follows it as a cell for the same place, and so replaces it.
  void ReadRecord(const Record& record) {
    switch (record.type) {
      case kPassword:
        ThrowEncrypted();
      case kName:
        return ReadName(record);
      case kFormats:
        return ReadFormats(record);
      case kExtension:
      case kExtension3:
        return ReadExtension(record);
      case kError:
        return Put(record, FailedFormula{book_.AddText("ERR")});
      case kNotAvailable:
        return Put(record, FailedFormula{book_.AddText("NA")});
      case kLabel:  // its first character is its alignment
        return Put(record, book_.AddText(TextIn(record.From(5))));
      case kFormulaText:
        return Put(record, book_.AddText(TextIn(record.From(4))));
      case kNumber:
      case kFormula:
        return Put(record, ExtendedNumber(record, 4));
      case kSmallNumber:
        return Put(record, SmallNumber(record.At<int16_t>(4)));
    }
  }

  void Put(const Record& record, Content content) {
    book_.PageAt(record.Byte(2)).cells.push_back(MakeCell(record.Word(0), record.Byte(3), content));
  }

  void ReadName(const Record& record) {
    const bool defined = record.Word(0) == 0;
    if (!defined || record.Byte(20) != record.Byte(24)) return;
    const CellRange range = {record.Word(18), record.Byte(21), record.Word(22), record.Byte(25)};
    book_.names.push_back({TextIn(record.Bytes(2, 16)), record.Byte(20), range});
  }

  void ReadExtension(const Record& record) {
    constexpr uint16_t kPageName = 14000;
    if (record.data.size() < 5 || record.Word(0) != kPageName) return;
    std::string name = TextIn(record.From(4));
    if (!name.empty()) book_.PageAt(record.Byte(2)).name = std::move(name);
  }

  void ReadFormats(const Record& record) {
    if (record.Byte(1) == kFormatsOfRow) {
      formats_[{record.Byte(0), record.Word(2)}] = record;
    } else if (record.Byte(1) == kFormatsAsOtherRow) {
      formats_[{record.Byte(0), record.Word(2)}] = formats_[{record.Byte(4), record.Word(6)}];
    }
  }

  void ApplyFormats() {
    for (int page = 0; page < std::ssize(book_.pages); ++page) {
      for (Cell& cell : book_.pages[page].cells) {
        const auto row = formats_.find({page, cell.row});
        if (row != formats_.end()) cell.format = FormatOfColumn(row->second, cell.column);
      }
    }
  }

  std::string TextIn(std::string_view field) const {
    return DecodeMultiByte(UpToZero(field), default_group_);
  }

  uint8_t default_group_ = 1;
  std::map<PageAndRow, Record> formats_;
  Workbook book_;
};

}  // namespace

bool IsLotus3(std::string_view head) {
  const Record start = {.data = head};
  return head.size() >= 6 && start.Word(0) == kBegin && start.Word(2) == kBeginSize &&
         start.Word(4) >= kWk3 && start.Word(4) <= kWk4;
}

Workbook ReadLotus3(std::string_view file) { return Lotus3Reader().Read(file); }

}  // namespace qv::wks
