// Opens the block of a worksheet that a table stands for.

#pragma once

#include <optional>
#include <string_view>

#include "main/common/services.h"
#include "main/tables/table/table_description.h"
#include "platform/worksheets/conversion.h"

namespace qv {

// None, after a notice, for a connect string that is no worksheet's.
std::optional<wks::FileType> WorksheetType(User& user, std::string_view connect);

// The conversion library leaves it to its caller to say which file failed.
Error WithFileName(const Error& error, const TableDescription& table);

struct WorksheetInput {
  wks::Input input;  // before its first record
  FieldHeader variables;
};

// Reads the file anew each time, so no two tables ever share an input. After telling the user of a
// failure it throws Abandoned.
WorksheetInput OpenWksInput(Services& services, const TableDescription& table);

}  // namespace qv
