// The program's own picture: a record on its way from one table to another.

#pragma once

#include <QIcon>

namespace qv {

QIcon ProgramIcon();

}  // namespace qv
