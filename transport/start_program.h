// Starting the programs that the transport talks to, and waiting until they can be talked to.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/tasks/task_directory.h"

namespace qv {

// Starts the program of that name from the system directory, the home or the PATH, and waits up to
// ten seconds for `is_ready`. False when there is no such program, or it ends before it is ready.
bool StartProgram(const std::string& name, const std::vector<std::string>& arguments,
                  const std::function<bool()>& is_ready);

// Both are true when the program is up, and leave one that runs already alone.
bool StartDaemon(const TaskDirectory& directory);
bool StartNetworkBridge(const TaskDirectory& directory);

}  // namespace qv
