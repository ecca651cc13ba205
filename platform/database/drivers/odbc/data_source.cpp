#include "platform/database/drivers/odbc/data_source.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/encoding.h"
#include "platform/system/file.h"
#include "platform/system/path.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

using Items = std::vector<ConnectItem>;
using Keys = std::initializer_list<const char*>;

// Settings of PostgreSQL's driver that we depend on; other drivers pass over them.
constexpr std::string_view kDriverSettings =
    "Protocol=7.4-0;"  // no savepoint for each statement: see OdbcConnection::WriteRecords
    "UseDeclareFetch=1;Fetch=1000;"                          // a result is not held in memory whole
    "BoolsAsChar=0;UnknownSizes=1;MaxVarcharSize=10485760";  // types and sizes are told as they are

const ConnectItem* Find(const Items& items, Keys keys) {
  const auto found = std::ranges::find_if(items, [&](const ConnectItem& item) {
    return std::ranges::any_of(keys, [&](const char* key) { return EqualsNoCase(item.key, key); });
  });
  return found == items.end() ? nullptr : &*found;
}

void AddMissing(Items& items, const Items& more) {
  for (const ConnectItem& item : more) {
    if (!Find(items, {item.key.c_str()})) items.push_back(item);
  }
}

// The entries of the file's ODBC section.
Items ItemsOfFile(const Path& file) {
  Items items;
  bool in_section = false;
  for (const std::string& line :
       Split(ReplaceAll(DecodeText(ReadFile(LocateDatabase(file))), "\r", ""), "\n")) {
    const std::string_view entry = Trim(line);
    const size_t equals = entry.find('=');
    if (entry.starts_with('[')) {
      in_section = EqualsNoCase(entry, "[ODBC]");
    } else if (in_section && equals != std::string_view::npos && !entry.starts_with(';') &&
               !entry.starts_with('#')) {
      items.push_back({std::string(Trim(entry.substr(0, equals))),
                       Braced(Unbraced(Trim(entry.substr(equals + 1))))});
    }
  }
  return items;
}

// Whether the items have one of the keys, or the configured source that they name.
bool IsGiven(const Items& items, Keys keys) {
  const ConnectItem* source = Find(items, {"DSN"});
  return Find(items, keys) ||
         (source && std::ranges::any_of(keys, [&](const char* key) {
            std::array<char, 8> value{};
            return SQLGetPrivateProfileString(Unbraced(source->value).c_str(), key, "",
                                              value.data(), value.size(), "odbc.ini") > 0;
          }));
}

}  // namespace

std::vector<ConnectItem> DataSourceItems(const OpenRequest& request) {
  Items items = ConnectItems(request.connect);
  if (!Find(items, {"DSN", "DRIVER"})) {
    // A DBQ then only repeats the database name.
    const ConnectItem* repeated = Find(items, {"DBQ"});
    const Path name = request.name.empty() && repeated ? repeated->value : request.name;
    std::erase_if(items, [](const ConnectItem& item) { return EqualsNoCase(item.key, "DBQ"); });
    AddMissing(items, MatchesWildcard(name.text(), "*.DSN")
                          ? ItemsOfFile(name)
                          : Items{{"DSN", Braced(name.FileName())}});
  }

  const Login& login = request.login;
  if (!login.user.empty() && !IsGiven(items, {"UID", "Username", "User"})) {
    items.push_back({"UID", Braced(login.user)});
  }
  if (!login.password.empty() && !IsGiven(items, {"PWD", "Password"})) {
    items.push_back({"PWD", Braced(login.password)});
  }

  for (const ConnectItem& setting : ConnectItems(kDriverSettings)) {
    std::erase_if(items,
                  [&](const ConnectItem& item) { return EqualsNoCase(item.key, setting.key); });
    items.push_back(setting);
  }
  return items;
}

}  // namespace qv::db
