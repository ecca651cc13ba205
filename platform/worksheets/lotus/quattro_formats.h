// The later files of Quattro Pro keep their number formats in styles, which libwps resolves. It is
// asked for nothing else, because it drops results of formulas and the times of dates.

#pragma once

#include <string_view>

#include "platform/worksheets/workbook.h"

namespace qv::wks {

// Gives the cells, which have been read from that WQ2, WB1 or WB2 file, their formats.
void ApplyQuattroFormats(std::string_view file, Workbook& book);

}  // namespace qv::wks
