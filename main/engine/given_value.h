// A value that is the same for a whole run: asked of the user, or read from the program INI or the
// command line.

#pragma once

#include "main/common/services.h"
#include "main/library/rows.h"
#include "platform/system/value.h"

namespace qv {

bool HasGivenValue(const FieldRow& field);

// A question that is not answered throws RunCancelled.
Value FetchGivenValue(Services& services, const FieldRow& field);

}  // namespace qv
