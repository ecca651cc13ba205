// The compound file in which Excel 5 and later keep their records, through libgsf.

#pragma once

#include <string>
#include <string_view>

namespace qv::wks {

bool IsCompoundFile(std::string_view bytes);

// The records of the workbook in the file. Throws for a damaged file and for another document.
std::string UnwrapWorkbook(std::string_view file);

std::string WrapWorkbook(std::string records);

}  // namespace qv::wks
