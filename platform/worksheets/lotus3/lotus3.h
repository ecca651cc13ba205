// The workbooks of Lotus 1-2-3 from release 3 on. WK3 and WK4 are read, and WK3 is written.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/encoding.h"
#include "platform/worksheets/workbook.h"

namespace qv::wks {

// From the first bytes of a file.
bool IsLotus3(std::string_view head);
Workbook ReadLotus3(std::string_view file);

// Writes the first page, whose cells are numbers, dates and texts.
std::string WriteLotus3(const Workbook& book);

// The code page in which texts are written.
inline const CodePage& Lotus3CodePage() { return *CodePage::Find(850); }

namespace lotus3 {

enum RecordType : uint16_t {
  kBegin = 0x00,
  kEnd = 0x01,
  kPassword = 0x02,
  kColumnWidths = 0x07,
  kName = 0x09,
  kFormats = 0x13,
  kError = 0x14,
  kNotAvailable = 0x15,
  kLabel = 0x16,
  kNumber = 0x17,
  kSmallNumber = 0x18,
  kFormula = 0x19,
  kFormulaText = 0x1A,
  kExtension = 0x1B,
  kExtension3 = 0x23,
};

inline constexpr uint16_t kBeginSize = 26;
inline constexpr uint16_t kWk3 = 0x1000;
inline constexpr uint16_t kWk4 = 0x1002;

// The kinds of kFormats record.
inline constexpr uint8_t kFormatsOfRow = 0;
inline constexpr uint8_t kFormatsAsOtherRow = 2;

// A number has 80 bits: 64 of its digits, then the sign and the exponent of their highest bit.
inline constexpr uint16_t kSignBit = 0x8000;
inline constexpr int kExponentBias = 16383;

}  // namespace lotus3
}  // namespace qv::wks
