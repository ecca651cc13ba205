/*
 * Checks how the lookup lists are read and changed, using states, user functions and installed
 * drivers. An entry is a row of values by column, a change names columns by index, and changing or
 * deleting also takes the entry as last seen, so that a stale one is refused. Results are read
 * back from the library's own tables, not only through the functions under test.
 */
#include "main/library/lookup_entries.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/database/errors.h"
#include "tests/support/main/library_fixture.h"

namespace qv {
namespace {

using testing::Contains;
using testing::Not;

// The fixture shares its name with the function under test, so the tests call that as
// qv::LookupEntries to reach the function and not this type.
struct LookupEntries : testing::Test, test::LibraryFixture {
  std::vector<std::string> States() {
    std::vector<std::string> texts;
    // Code and name run together, so Texas reads TXTexas.
    for (const StateRow& row : library.tblState.All()) texts.push_back(row.state_code + row.name);
    return texts;
  }

  // Gives the number of the Error that the change throws, or 0 if it throws none. Exceptions of
  // other types pass through and fail the test.
  int ErrorOf(const std::function<void()>& change) {
    try {
      change();
    } catch (const Error& error) {
      return error.number();
    }
    return 0;
  }

  // As the window shows it: name, then code.
  const LookupEntry texas{Value("Texas"), Value("TX")};
};

TEST_F(LookupEntries, AreReadInTheListsOrderAndChangedInTheLibrary) {
  const std::vector<LookupEntry> states = qv::LookupEntries(library, LookupTable::kStates);
  ASSERT_THAT(states, Contains(texas));
  EXPECT_TRUE(std::ranges::is_sorted(
      states, {}, [](const LookupEntry& entry) { return entry.front().ToText(); }));

  AddLookupEntry(library, LookupTable::kStates, {{0, Value("Ontario")}, {1, Value("ON")}});
  // Only column 0 is given, so the code stays as it is and the row becomes TXTejas.
  ChangeLookupEntry(library, LookupTable::kStates, texas, {{0, Value("Tejas")}});
  DeleteLookupEntry(library, LookupTable::kStates, {Value("Ontario"), Value("ON")});
  EXPECT_THAT(States(), Contains("TXTejas"));
  EXPECT_THAT(States(), Not(Contains("ONOntario")));

  AddLookupEntry(library, LookupTable::kUserFunctions, {{0, Value("Twice()")}, {1, Value(1)}});
  EXPECT_FALSE(library.tblFunctions.Get({{&FunctionRow::function_name, "Twice()"}}).builtin);
  const auto functions = qv::LookupEntries(library, LookupTable::kUserFunctions);
  // The added function must be the list's only entry, with the value given for column 1.
  EXPECT_EQ(functions, (std::vector<LookupEntry>{{Value("Twice()"), Value(1)}}));
}

// Each refusal leaves the list as it was, also the part of a change that the table could keep.
TEST_F(LookupEntries, WhatTheTableCannotKeepIsRefusedWhole) {
  const std::vector<std::string> before = States();
  const struct {
    const char* what;
    std::function<void()> change;
    int error;
  } kCases[] = {
      {"a code too long",
       [&] {
         // Tejas alone would be accepted; TEX is one character too long for the code. The name
         // must therefore not be saved ahead of the refusal.
         ChangeLookupEntry(library, LookupTable::kStates, texas,
                           {{0, Value("Tejas")}, {1, Value("TEX")}});
       },
       db::kFieldTooSmall},
      {"a key that another entry has",
       [&] {
         // The name is new, but the code, which is the key, belongs to Texas.
         AddLookupEntry(library, LookupTable::kStates, {{0, Value("Tx")}, {1, Value("TX")}});
       },
       db::kDuplicateKey},
      {"no key",
       [&] {
         AddLookupEntry(library, LookupTable::kStates, {{0, Value("Nowhere")}});
       },
       db::kNullKey},
      {"an entry that is no longer what was seen",
       [&] {
         // Texas exists, but not with the code XX, so the row counts as changed by someone else.
         ChangeLookupEntry(library, LookupTable::kStates, {Value("Texas"), Value("XX")},
                           {{0, Value("Tejas")}});
       },
       db::kDataChanged},
      {"a deleted entry",
       [&] {
         DeleteLookupEntry(library, LookupTable::kStates, {Value("Atlantis"), Value("AT")});
       },
       db::kDataChanged},
  };
  for (const auto& [what, change, error] : kCases) {
    EXPECT_EQ(ErrorOf(change), error) << what;
    EXPECT_EQ(States(), before) << what;
  }
  try {
    // The refusal also says which column was at fault; 1 is the code.
    ChangeLookupEntry(library, LookupTable::kStates, texas, {{1, Value("TEX")}});
    ADD_FAILURE() << "The code was not refused.";
  } catch (const RefusedEntryValue& refusal) {
    EXPECT_EQ(refusal.column, 1);
  }
}

// Their names tie the drivers to their data types and to the tables' file types.
TEST_F(LookupEntries, OfADriverOnlyWhetherItIsInstalledChangesAndTheLibraryFollows) {
  // Fills gDrivers first; otherwise the count of 0 below would hold even if the change had not
  // reached it.
  library.LoadDrivers();
  const std::vector<LookupEntry> drivers =
      qv::LookupEntries(library, LookupTable::kInstalledDrivers);
  const auto dbase = std::ranges::find_if(
      drivers, [](const LookupEntry& entry) { return entry.at(0) == Value("dBase IV"); });
  ASSERT_NE(dbase, drivers.end());
  ASSERT_EQ(dbase->at(1), Value(true));

  ChangeLookupEntry(library, LookupTable::kInstalledDrivers, *dbase, {{1, Value(false)}});
  EXPECT_EQ(std::ranges::count(library.gDrivers, "dBase IV", &DriverRow::driver_name), 0);
  EXPECT_FALSE(library.tblDrivers.Get({{&DriverRow::driver_name, "dBase IV"}}).installed);

  // The entry as it now stands. With the old one, the calls below could fail for being out of date
  // instead of for what they try to do.
  const LookupEntry now{Value("dBase IV"), Value(false)};
  EXPECT_THROW(
      ChangeLookupEntry(library, LookupTable::kInstalledDrivers, now, {{0, Value("Other")}}),
      RefusedEntryValue);
  EXPECT_THROW(DeleteLookupEntry(library, LookupTable::kInstalledDrivers, now), Error);
  EXPECT_THROW(AddLookupEntry(library, LookupTable::kInstalledDrivers, {{0, Value("Other")}}),
               Error);
  // A driver that is not installed stays in the list, so that it can be switched on again.
  EXPECT_EQ(qv::LookupEntries(library, LookupTable::kInstalledDrivers).size(), drivers.size());
  EXPECT_TRUE(library.tblDrivers.Find({{&DriverRow::driver_name, "dBase IV"}}));
}

}  // namespace
}  // namespace qv
