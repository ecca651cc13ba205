// What an Excel number format says of a cell: a date, a time, or a number with so many decimals.

#pragma once

#include <string_view>

#include "platform/worksheets/workbook.h"

namespace qv::wks::biff {

// From a picture such as "#,##0.00;[Red]-#,##0.00" or "d-mmm-yy".
NumberFormat FormatOfPicture(std::string_view picture);

// One of those that a file may use by number without defining it.
NumberFormat BuiltInFormat(int number);

}  // namespace qv::wks::biff
