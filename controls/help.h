// Context help of the client control.

#pragma once

#include "platform/controlhost/control_interface.h"

namespace qv {

// The standard properties are the host's to explain.
void ShowSocketHelp(ControlSite& site, const ControlMessage& request);

}  // namespace qv
