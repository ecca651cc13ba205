// How a host program changes the controls of a window: by what they read.

#pragma once

#include <string_view>

#include "platform/forms/form.h"

namespace qv {

// Sets "ENABLED" or "VISIBLE" (to a number) or "CAPTION" of the first label or button whose caption
// is the given one in any case, or of the first text box whose tag is. False when there is none.
bool ChangeControls(ui::Form& window, std::string_view caption, std::string_view property,
                    std::string_view value);

}  // namespace qv
