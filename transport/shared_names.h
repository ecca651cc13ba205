// The names under which the library, its daemon and its bridge find each other.

#pragma once

#include "platform/tasks/task_directory.h"

namespace qv {

inline constexpr char kTransportLibrary[] = "VNTRAPI";
inline constexpr SharedName kDaemonTask = {SharedName::Kind::kTask, "VNTRDAEM"};
inline constexpr SharedName kBridgeService = {SharedName::Kind::kService, "VNTRNB"};

// Rosters: the tasks that have the library loaded, and those that have a net instance.
inline constexpr char kLibraryUsers[] = "VNTRAPI.DLL";
inline constexpr char kNetInstances[] = "NetInstance";

// The line that every net instance holds. Its hanging up tells the daemon and the bridge to close,
// which works as well for a last instance that was killed as for one that ended.
inline constexpr char WM_KXNET_CLOSEDRIVER[] = "WM_KXNET_CLOSEDRIVER";

// The bridge is started with this and a task's number. It reports to the service of that same name,
// under this topic, "1" when it is ready and "0" when it has failed.
inline constexpr char kStarterArgument[] = "MtiTask=";
inline constexpr char WM_KXNET_INITCOMPLETE[] = "WM_KXNET_INITCOMPLETE";

}  // namespace qv
