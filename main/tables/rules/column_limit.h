// Refusing a text that its column of the library cannot hold, while the user can still change it.

#pragma once

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "main/common/user.h"
#include "platform/database/table_def.h"
#include "platform/system/text.h"

namespace qv {

// False after a message.
inline bool FitsColumn(User& user, const db::TableDef& table, std::string_view column,
                       std::string_view text) {
  const int size = table.fields[table.FieldPosition(column)].size;
  if (std::cmp_less_equal(Length(text), size)) return true;
  user.ShowMessage(fmt::format("The text is too long.  It may have at most {} characters.", size));
  return false;
}

}  // namespace qv
