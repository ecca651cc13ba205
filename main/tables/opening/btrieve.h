// Takes a Btrieve table out of the data-definition files of its directory.

#pragma once

#include <string_view>

#include "main/common/services.h"
#include "platform/database/database.h"
#include "platform/system/path.h"

namespace qv {

// `file` is the database's FILE.DDF. A table that is not listed counts as deleted; false comes
// after a notice.
bool DeleteBtrieveTable(Services& services, db::Database& database, const Path& file,
                        std::string_view table);

}  // namespace qv
