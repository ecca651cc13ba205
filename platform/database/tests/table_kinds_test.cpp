/*
 * Checks how a connect string is matched to a kind of table, and that the list of kinds and the
 * list of drivers agree with each other.
 */
#include "platform/database/table_kinds.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/database/drivers/drivers.h"

namespace qv::db {
namespace {

TEST(TableKinds, AConnectStringNamesItsKindByItsFirstItemOrWholeOutsideTheEngine) {
  struct Case {
    std::string_view connect;
    std::string_view driver_name;  // empty: no listed kind
    bool in_engine;
  };
  // Case and outer blanks do not count, as " dBase IV ;" shows. Kinds within the engine may be
  // followed by items, such as a DSN. An unknown string still yields a kind, with an empty name
  // and in_engine true.
  constexpr Case kCases[] = {
      {"", "Quorvel Database", true},
      {"odbc;DSN=Sales;UID=ann", "ODBC", true},
      {"ODBC;DBQ={C:\\a;b}", "ODBC", true},
      {" dBase IV ;", "dBase IV", true},
      {"PARADOX 3.X;", "Paradox 3.x", true},
      {"ext;text", "Text File", false},
      {"EXT;LOTUS", "Lotus 123 v1.0-v2.x", false},
      {"EXT;LOTUS3", "Lotus 123 v3.0-v5.0", false},
      {"EXT;TEXT;x", "", false},  // no kind outside the engine takes items
      {"EXT", "", true},
      {"DBASE 5;", "", true},
  };
  for (const Case& each : kCases) {
    const TableKind& kind = KindOf(each.connect);
    EXPECT_EQ(kind.driver_name, each.driver_name) << each.connect;
    EXPECT_EQ(kind.in_engine, each.in_engine) << each.connect;
    EXPECT_EQ(IsKnownKind(each.connect), !each.driver_name.empty()) << each.connect;
  }
}

TEST(TableKinds, EachEngineKindHasADriverAndNoOtherDoes) {
  for (const TableKind& kind : TableKinds()) {
    const Driver* driver = FindDriver(kind.connect);
    EXPECT_EQ(driver != nullptr, kind.in_engine) << kind.driver_name;
    if (driver) {
      // Compares addresses: the driver must point at the listed entry itself, not at an equal
      // copy.
      EXPECT_EQ(driver->kind, &kind) << kind.driver_name;
    }
  }
  // Items after the first do not affect which driver is found.
  EXPECT_EQ(FindDriver("odbc;DSN=a"), FindDriver("ODBC;DSN=b"));
}

}  // namespace
}  // namespace qv::db
