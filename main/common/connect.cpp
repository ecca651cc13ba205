/*
 * Tells the kinds of connect string apart by their text, ignoring case, and takes the DBQ items
 * out of one.
 */
#include "main/common/connect.h"

#include <algorithm>
#include <vector>

#include "main/common/tokens.h"
#include "platform/system/text.h"

namespace qv {

bool IsExternalConnect(std::string_view connect) { return StartsWithNoCase(connect, "EXT;"); }

bool IsTextConnect(std::string_view connect) { return EqualsNoCase(connect, kTextConnect); }

// The whole string must equal a listed kind, so "EXT;LOTUS3" needs its own entry beside
// "EXT;LOTUS", and a string with further items after the kind does not match.
bool IsWorksheetConnect(std::string_view connect) {
  constexpr std::string_view kWorksheets[] = {"EXT;EXCEL", "EXT;LOTUS", "EXT;LOTUS3", "EXT;QUATTRO",
                                              "EXT;SYMPHONY"};
  return std::ranges::any_of(kWorksheets,
                             [&](std::string_view kind) { return EqualsNoCase(connect, kind); });
}

bool IsOdbcConnect(std::string_view connect) { return StartsWithNoCase(connect, "ODBC"); }

bool IsXbaseConnect(std::string_view connect) {
  return StartsWithNoCase(connect, "DBASE") || StartsWithNoCase(connect, "FOXPRO");
}

bool IsParadoxConnect(std::string_view connect) { return StartsWithNoCase(connect, "PARADOX"); }

bool IsBtrieveConnect(std::string_view connect) { return StartsWithNoCase(connect, "BTRIEVE"); }

// The other items keep their order: "ODBC;DBQ=x;UID=y" gives "ODBC;UID=y".
std::string RemoveDbqItems(std::string_view connect) {
  std::vector<std::string> kept;
  for (const std::string_view item : ListItems(connect, ";")) {
    if (!StartsWithNoCase(item, "DBQ=")) kept.emplace_back(item);
  }
  return Join(kept, ";");
}

}  // namespace qv
