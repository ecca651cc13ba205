// The first format of Lotus 1-2-3 and its descendants, which differ in little but the layout of a
// cell: WKS and WK1, Symphony's WR1, and Quattro Pro's WQ1, WQ2, WB1 and WB2.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/worksheets/workbook.h"

namespace qv::wks {

// As the first record of a file gives it.
enum class LotusVersion : uint16_t {
  kWks = 0x0404,
  kWr1 = 0x0405,
  kWk1 = 0x0406,
  kWq1 = 0x5120,
  kWq2 = 0x5121,
  kWb1 = 0x1001,
  kWb2 = 0x1002,
};

// From the first bytes of a file.
bool IsLotus(std::string_view head);
Workbook ReadLotus(std::string_view file);

// Writes the first page, whose cells are numbers, dates and texts, as WK1, WR1 or WQ1.
std::string WriteLotus(const Workbook& book, LotusVersion version);

namespace lotus {

enum RecordType : uint16_t {
  kBegin = 0x00,
  kEnd = 0x01,
  kDimensions = 0x06,
  kColumnWidth = 0x08,
  kName = 0x0B,
  kInteger = 0x0D,
  kNumber = 0x0E,
  kLabel = 0x0F,
  kFormula = 0x10,
  kFormulaText = 0x33,
  kSymphonyName = 0x47,
  kPassword = 0x4B,
  kPageBeginWb = 0xCA,
  kPageNameWb = 0xCC,
  kPageBeginWq2 = 0xDC,
  kPageNameWq2 = 0xDE,
};

// What a label begins with.
inline constexpr char kLeftAligned = '\'';

}  // namespace lotus
}  // namespace qv::wks
