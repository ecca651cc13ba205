/*
 * Checks that a setup's condition and replacement still work after its library has been taken back
 * to an old form and upgraded. The test process and the started program take turns on one library
 * file, so the test closes its system files before each start. The first start has nobody to
 * answer and must fail; the test then runs the update itself with a Yes, and the second start must
 * write the filtered, replaced rows that sqlite3 reads back.
 */
#include <gmock/gmock.h>

#include "main/library/library_updates.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/oldest_library.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::HasSubstr;

// A query that leaves out one customer, and a replacement in the names of those that it takes.
void AddRules(Library& library) {
  const SetupRow setup = library.tblSetupHeader.Get({{&SetupRow::setup_name, "SAMPLE"}});
  const auto field = [&](std::string_view alias) {
    // Matching the setup id as well keeps the lookup to the fields of SAMPLE.
    return library.tblSourceDetail.Get(
        {{&FieldRow::setup_id, setup.setup_id}, {&FieldRow::field_alias, alias}});
  };
  const ConditionRow query =
      TestRows(library).tblConditions.Add({.setup_id = setup.setup_id,
                                           .condition_id = library.NewConditionId(),
                                           .condition_order = 1,
                                           .table_id = setup.source_table_id,
                                           .field_order = field("Number").field_order,
                                           .comparison = "<>",
                                           .field_value = "1004",
                                           .literal = true});
  // The source table refers to its condition by id, so the condition has to be added first.
  TestRows(library).tblTables.Change(
      {{&TableRow::table_id, setup.source_table_id}},
      [&](TableRow& table) { table.condition_id = query.condition_id; });
  TestRows(library).tblReplacements.Add({.setup_id = setup.setup_id,
                                         .replace_id = library.NewReplaceId(),
                                         .field_order = field("Name").field_order,
                                         .search_for = "Renée",
                                         .replace_with = "Renée O'Brien [+1]"});
}

TEST(LibraryUpgrade, ASetupOfTheOldestLibraryRunsWithItsRulesOnceTheUserHasAgreed) {
  constexpr char kRunSample[] = "[HIDE][RUN(SAMPLE)][CLOSE]";
  const Installation program;
  program.Furnish();
  LibraryFixture attended;
  attended.library.Open(program.library());
  AddRules(attended.library);
  MakeOldest(attended.library);
  attended.library.CloseSystemFiles();

  const Finished unattended = program.Start(kRunSample);
  EXPECT_NE(unattended.status, 0);
  EXPECT_THAT(unattended.err, HasSubstr("will be backed up to default.OLD"));
  EXPECT_THAT(unattended.err, HasSubstr("Start Quorvel once with a display and answer Yes"));

  // The answer must be in place before the update asks its question.
  attended.user.answers = {Answer::kYes};
  ASSERT_TRUE(LibraryUpdates(attended.library));
  attended.library.CloseSystemFiles();

  const Finished finished = program.Start(kRunSample);
  EXPECT_EQ(finished.status, 0) << finished.err;
  // Customer 1004 is missing between 1003 and 1005 because of the condition, and only the matched
  // part of 1003's name is replaced, so Dubois stays.
  EXPECT_EQ(
      OutputOf({"sqlite3", program.home / "SAMPLE.MDB",
                "select Number, Name, Zip, Since, Balance from Customers where Number > 1002"}),
      "1003|Renée O'Brien [+1] Dubois|04101|2005-07-21|318.4\n1005|Mei "
      "Tanaka|98101|2021-09-30|9800\n");
}

}  // namespace
}  // namespace qv::test
