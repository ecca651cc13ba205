#include "platform/database/drivers/drivers.h"

#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/sqlite/sqlite_database.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

constexpr Driver kDrivers[] = {
    {"", "", OpenSqliteDatabase},
    {"BTRIEVE", "BTRIEVE", OpenBtrieveDatabase},
};

}  // namespace

const Driver* FindDriver(std::string_view connect) {
  const std::string_view prefix = Trim(connect.substr(0, connect.find(';')));
  for (const Driver& driver : kDrivers) {
    if (EqualsNoCase(prefix, driver.prefix)) return &driver;
  }
  return nullptr;
}

}  // namespace qv::db
