// Runs another's parser where a hostile file cannot harm us through it.

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace qv::wks {

// Calls `parse` in a copy of this process that prints nothing and has memory and time in proportion
// to the size of its input, and answers what it answered. None when it threw, crashed or ran out of
// either. Throws when no process can be made.
std::optional<std::string> ParseIsolated(size_t input_size,
                                         const std::function<std::string()>& parse);

}  // namespace qv::wks
