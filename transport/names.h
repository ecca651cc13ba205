// Socket names and destinations. They are bytes, and only ASCII letters have a case.

#pragma once

#include <string_view>

namespace qv {

inline constexpr std::string_view kBroadcastNode = "*";

// The views lie within the text.
struct Destination {
  std::string_view node;  // empty for a plain socket name
  std::string_view socket;
};

Destination SplitDestination(std::string_view text);

bool IsSameName(std::string_view a, std::string_view b);

}  // namespace qv
