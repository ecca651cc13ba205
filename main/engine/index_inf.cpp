#include "main/engine/index_inf.h"

#include <fmt/format.h>

#include <string>

#include "main/common/connect.h"
#include "main/common/file_names.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void EnterIndex(const TableLocation& table, const Path& index) {
  const Path database = table.database;
  const Path directory = IsDirectory(database) ? database : database.Parent();
  Profile information(directory / (StripExtension(table.name) + ".inf"));
  const std::string section = table.connect.substr(0, table.connect.find(';'));
  for (int number = 1;; ++number) {
    const std::string key = fmt::format("{}{}", index.Extension(), number);
    const std::string entered = information.Get(section, key);
    if (EqualsNoCase(StripExtension(entered), index.Stem())) return;
    if (!entered.empty()) continue;
    information.Set(section, key, index.Stem());
    return information.Save();
  }
}

}  // namespace

bool IndexINF(Services& services, const TableLocation& table, std::string_view index_file) {
  if (IsOdbcConnect(table.connect)) return true;
  const Path index = index_file;
  if (index.Extension().empty()) {
    services.user.ShowMessage("Error: Extension must be specified for index: " + index.text());
    return false;
  }
  return services.Attempt("IndexINF", [&] { EnterIndex(table, index); }) == Outcome::kDone;
}

}  // namespace qv
