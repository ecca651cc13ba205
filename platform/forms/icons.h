// Icons drawn from SVG text, sharp at any size.

#pragma once

#include <string_view>

#include <QIcon>

namespace qv::ui {

// `shapes` is what stands within an <svg> element whose view box is `side` units square.
QIcon SvgIcon(std::string_view shapes, int side = 24);

}  // namespace qv::ui
