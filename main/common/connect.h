// What a table's connect string says about its kind.

#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kTextConnect = "EXT;TEXT";

// Text files and worksheets, which the database engine knows nothing of.
bool IsExternalConnect(std::string_view connect);
bool IsTextConnect(std::string_view connect);
bool IsWorksheetConnect(std::string_view connect);

bool IsOdbcConnect(std::string_view connect);
bool IsXbaseConnect(std::string_view connect);  // dBASE or FoxPro
bool IsParadoxConnect(std::string_view connect);
bool IsBtrieveConnect(std::string_view connect);

std::string RemoveDbqItems(std::string_view connect);

}  // namespace qv
