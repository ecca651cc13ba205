// The program's own picture: a record on its way from one table to another.

#pragma once

#include <optional>

#include <QIcon>

#include "platform/system/path.h"

namespace qv {

QIcon ProgramIcon();

// The file of an icon that the library names: as it is named, or by its name alone in the
// program's directory. None when it is in neither place.
std::optional<Path> IconFile(const Path& named, const Path& program_directory);

}  // namespace qv
