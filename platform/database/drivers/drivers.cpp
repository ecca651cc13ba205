#include "platform/database/drivers/drivers.h"

#include <algorithm>
#include <vector>

#include "platform/database/drivers/access/access_database.h"
#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/drivers/odbc/odbc_database.h"
#include "platform/database/drivers/paradox/paradox_driver.h"
#include "platform/database/drivers/xbase/xbase_driver.h"

namespace qv::db {
namespace {

// Each opens the kind of the same name; the kinds outside the engine have no driver here.
struct Opener {
  std::string_view driver_name;
  std::unique_ptr<Database> (*open)(const OpenRequest& request);
};

constexpr Opener kOpeners[] = {
    {"Quorvel Database", OpenMdbFile}, {"ODBC", OpenOdbcDatabase},
    {"Btrieve", OpenBtrieveDatabase},  {"dBase III", OpenDbase3},
    {"dBase IV", OpenDbase4},          {"FoxPro 2.5", OpenFoxPro},
    {"Paradox 3.x", OpenParadox3},     {"Paradox 4.x", OpenParadox4},
};

// One for each kind that has an opener, in the order of the kinds; made once, so that two
// connect strings of one driver answer the same entry.
std::vector<Driver> MakeDrivers() {
  std::vector<Driver> drivers;
  for (const TableKind& kind : TableKinds()) {
    for (const Opener& opener : kOpeners) {
      if (opener.driver_name == kind.driver_name) drivers.push_back({&kind, opener.open});
    }
  }
  return drivers;
}

}  // namespace

const Driver* FindDriver(std::string_view connect) {
  static const std::vector<Driver> drivers = MakeDrivers();
  if (!IsKnownKind(connect)) return nullptr;
  const TableKind* kind = &KindOf(connect);
  const auto found = std::ranges::find(drivers, kind, &Driver::kind);
  return found == drivers.end() ? nullptr : &*found;
}

}  // namespace qv::db
