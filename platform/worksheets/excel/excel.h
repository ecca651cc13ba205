// Excel workbooks. BIFF2 to BIFF8 are read, bare or in a compound file, and BIFF8 is written.

#pragma once

#include <string>
#include <string_view>

#include "platform/worksheets/workbook.h"

namespace qv::wks {

// From the first bytes of a file.
bool IsExcel(std::string_view head);
Workbook ReadExcel(std::string file);

// Writes the first page, whose cells are numbers, dates and texts.
std::string WriteExcel(const Workbook& book);

}  // namespace qv::wks
