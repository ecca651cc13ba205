#include "main/common/connect.h"

#include <vector>

#include "main/common/tokens.h"
#include "platform/system/text.h"

namespace qv {

std::string RemoveDbqItems(std::string_view connect) {
  std::vector<std::string> kept;
  for (ItemScan scan(connect, ";"); const auto item = scan.GetItem();) {
    if (!StartsWithNoCase(*item, "DBQ=")) kept.emplace_back(*item);
  }
  return Join(kept, ";");
}

}  // namespace qv
