// The history of the library's format, as the steps that lead from its oldest level to today's.

#pragma once

#include <functional>
#include <vector>

#include "main/library/upgrade/upgrade.h"

namespace qv::upgrade {

struct Step {
  std::function<bool(const Upgrade&)> is_due;
  std::vector<Columns> columns;
  void (*change_rows)(Upgrade&) = nullptr;  // after the columns
};

// Oldest first.
std::vector<Step> Steps();

}  // namespace qv::upgrade
