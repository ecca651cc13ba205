// The byte in which every version of 1-2-3 says how a number is shown.

#pragma once

#include <cstdint>

#include "platform/worksheets/workbook.h"

namespace qv::wks {

NumberFormat FormatOfByte(uint8_t byte);
uint8_t FormatByte(NumberFormat format);

}  // namespace qv::wks
