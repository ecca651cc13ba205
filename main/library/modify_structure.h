// Rebuilding a table that holds records.

#pragma once

#include <string_view>
#include <vector>

#include "main/common/services.h"
#include "platform/database/database.h"
#include "platform/system/error.h"

namespace qv {

// Keeps the records and the indexes, and shows its progress in the status line. A value that no
// longer fits is cut, or becomes 0. All or nothing: a failure is thrown, as Abandoned when the user
// has been told that the table is in use.
void ModifyStructure(Services& services, db::Database& database, std::string_view table,
                     const std::vector<db::FieldChange>& changes);

// Where a rebuild failed because the table is held, tells the user so and throws Abandoned.
void AbandonIfInUse(User& user, const Error& error, std::string_view table,
                    std::string_view advice);

}  // namespace qv
