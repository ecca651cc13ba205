// Between SQLite's values and ours.

#pragma once

#include <sqlite3.h>

#include <optional>
#include <string_view>

#include "platform/database/table_def.h"
#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv::db {

// None unless the text is an ISO date, with or without a time, that a DateTime holds exactly.
std::optional<DateTime> StoredDate(std::string_view text);

// The type turns ISO text into a date and 1 into Yes. A value that does not fit it comes as it is.
void ReadValue(sqlite3_value* stored, FieldType type, Value& value);

// Makes a copy of the value the result of a function or of a virtual table's column.
void Answer(sqlite3_context* context, const Value& value);

}  // namespace qv::db
