// A label for a text that may be of any length, such as a path.

#pragma once

#include <string_view>

#include <QLabel>

namespace qv::ui {

// It never widens its window: what does not fit is left out of the middle, and shown as a tool tip.
QLabel* PathLabel(std::string_view name, std::string_view text = {});

}  // namespace qv::ui
