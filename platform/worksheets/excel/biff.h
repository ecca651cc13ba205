// The record types of Excel's binary format, BIFF. A digit names the first version with that type.

#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::wks::biff {

enum RecordType : uint16_t {
  kBegin2 = 0x0009,
  kBegin3 = 0x0209,
  kBegin4 = 0x0409,
  kBegin5 = 0x0809,
  kEnd = 0x000A,
  kContinue = 0x003C,

  kPassword = 0x002F,
  kCodePage = 0x0042,
  kDateMode = 0x0022,
  kWindow = 0x003D,
  kFont = 0x0031,
  kFormat2 = 0x001E,
  kFormat4 = 0x041E,
  kCellStyle3 = 0x0243,
  kCellStyle4 = 0x0443,
  kCellStyle5 = 0x00E0,
  kNamedStyle = 0x0293,
  kSheetFollows = 0x008F,
  kSheet = 0x0085,
  kSharedTexts = 0x00FC,
  kName = 0x0018,
  kName3 = 0x0218,
  kLinkedBook = 0x01AE,
  kLinkedSheets = 0x0017,

  kColumn = 0x007D,
  kDimensions = 0x0200,
  kSheetWindow = 0x023E,

  kInteger2 = 0x0002,
  kNumber2 = 0x0003,
  kNumber3 = 0x0203,
  kPackedNumber = 0x027E,
  kPackedNumbers = 0x00BD,
  kLabel2 = 0x0004,
  kLabel3 = 0x0204,
  kRichLabel = 0x00D6,
  kSharedLabel = 0x00FD,
  kBooleanOrError2 = 0x0005,
  kBooleanOrError3 = 0x0205,
  kFormula = 0x0006,
  kFormula3 = 0x0206,
  kFormula4 = 0x0406,
  kFormulaText2 = 0x0007,
  kFormulaText3 = 0x0207,
};

// No version of the format has a longer record; the first ones have none above 2080 bytes.
inline constexpr size_t kLongestRecord = 8224;

// In a kBegin record: the version, and what it is that begins.
inline constexpr uint16_t kVersion8 = 0x0600;
inline constexpr uint16_t kGlobals = 0x0005;
inline constexpr uint16_t kWorksheet = 0x0010;
inline constexpr uint16_t kWorkbook4 = 0x0100;

// The low bits of a packed number.
inline constexpr uint32_t kHundredths = 1;
inline constexpr uint32_t kWhole = 2;

// The flags of a BIFF8 text.
inline constexpr uint8_t kWide = 1;
inline constexpr uint8_t kPhonetic = 4;
inline constexpr uint8_t kRich = 8;

}  // namespace qv::wks::biff
