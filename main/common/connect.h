// The connect string of text files, and what tells two connections apart.

#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kTextConnect = "EXT;TEXT";

std::string RemoveDbqItems(std::string_view connect);

}  // namespace qv
