#include "platform/database/drivers/drivers.h"

#include "platform/database/drivers/access/access_database.h"
#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/drivers/odbc/odbc_database.h"
#include "platform/database/drivers/paradox/paradox_driver.h"
#include "platform/database/drivers/xbase/xbase_driver.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

constexpr Driver kDrivers[] = {
    {"", "", OpenMdbFile},
    {"ODBC", "", OpenOdbcDatabase, /*is_server=*/true},
    {"BTRIEVE", "BTRIEVE", OpenBtrieveDatabase},
    {"DBASE III", "dBase III", OpenDbase3},
    {"DBASE IV", "dBase IV", OpenDbase4},
    {"FOXPRO 2.5", "FoxPro 2.5", OpenFoxPro},
    {"PARADOX 3.X", "Paradox 3.X", OpenParadox3},
    {"PARADOX 4.X", "Paradox 4.X", OpenParadox4},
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
