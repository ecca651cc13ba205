#include "main/common/connect.h"

#include <utility>
#include <vector>

#include "platform/database/connect_string.h"
#include "platform/system/text.h"

namespace qv {

std::string RemoveDbqItems(std::string_view connect) {
  std::vector<std::string> kept;
  bool first = true;
  for (const std::string_view part : db::ConnectParts(connect)) {
    const std::string_view item = std::exchange(first, false) ? part : TrimLeft(part);
    if (!StartsWithNoCase(item, "DBQ=")) kept.emplace_back(item);
  }
  return Join(kept, ";");
}

}  // namespace qv
