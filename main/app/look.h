// The settings for the look of the windows, which Window applies to each.

#pragma once

#include "main/common/settings.h"

namespace qv {

void ReadLook(Settings& settings);

// The INI file tells whether a program with the 3-D look is running, or did not end in order.
void Ctl3dInit(const Settings& settings);
void Ctl3dExit(const Settings& settings);

}  // namespace qv
