// Verification, and what else is worked out from a setup's rows.

#include "main/tables/verification/verification.h"

#include <fmt/format.h>

#include "main/tables/dictionary/dictionary_directions.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/rules/outline.h"
#include "main/tables/tests/tables_fixture.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The note's table alias is left out of the match.
MATCHER_P2(Note, field, what, "") { return arg.field == field && arg.what == what; }

// Each test starts with a source table Src that really exists and a destination that so far is
// only described by rows, because new.mdb has not been made.
class VerificationTest : public TablesTest {
 protected:
  bool Verify(VerifyFor purpose) { return VerifySetup(tables, setup.id(), purpose); }

  // In physical order, as "number:name:size".
  std::vector<std::string> Rows(const TableRow& table) {
    std::vector<std::string> rows;
    for (const FieldRow& row : library.FieldsOf(table)) {
      rows.push_back(fmt::format("{}:{}:{}", row.field_order, row.field_name, row.field_size));
    }
    return rows;
  }

  // Must stay declared before the two tables, whose initializers read it.
  const std::vector<db::FieldDef> fields = {{"Zip", kText, 5}, {"Name", kText, 20}};
  const TableRow source = setup.AddSource(MakeTable({"Src", fields}), fields);
  const TableRow destination = setup.AddDestination(DatabaseTable(home / "new.mdb", "Dst"), fields);
};

TEST_F(VerificationTest, FollowsAChangedTableOnce) {
  // Replaces Src: Name is longer and now comes first, and City is new.
  MakeTable({"Src", {{"Name", kText, 30}, {"Zip", kText, 5}, {"City", kText, 9}}});
  ASSERT_TRUE(Verify(VerifyFor::kRun));
  // The leading number belongs to the field and stays with it, so Name keeps 2 although it is now
  // the first column. A run corrects rows but adds none, so City is absent.
  EXPECT_THAT(Rows(source), ElementsAre("2:[Name]:30", "1:[Zip]:5"));
  // The run made the missing destination from its own rows, which still say 20 for Name.
  EXPECT_EQ(Describe(destination).fields, fields);

  // A wrong size set by hand shows whether the table is compared again. The run stored the table's
  // update stamp, which still matches, so the next check skips the comparison and the 1 survives.
  // Only City's row is added.
  setup.Format(source, "Name", [](FieldRow& row) { row.field_size = 1; });
  ASSERT_TRUE(Verify(VerifyFor::kEditor));
  EXPECT_THAT(Rows(source), ElementsAre("2:[Name]:1", "1:[Zip]:5", "3:[City]:9"));
  // Naming the table forces the comparison despite the matching stamp, which brings the size back
  // to 30.
  ASSERT_TRUE(VerifySetup(tables, setup.id(), VerifyFor::kEditor, source));
  EXPECT_EQ(Rows(source)[0], "2:[Name]:30");
  EXPECT_THAT(user.shown, IsEmpty());
}

TEST_F(VerificationTest, DropsAFieldThatIsGoneOnlyWhenAllowed) {
  MakeTable({"Src", {{"Name", kText, 30}}});
  EXPECT_FALSE(Verify(VerifyFor::kRun));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("SRC\rSource Table is not in the expected")));
  // Name's new size of 30 is not saved either, since the refusal comes before any row is changed.
  EXPECT_THAT(Rows(source), ElementsAre("1:[Zip]:5", "2:[Name]:20"));

  tables.overrides.structure_change = true;
  // With a link, Zip carries data, which is what adds "no value passes through it" to its note.
  setup.LinkSameNames(source, destination);
  std::vector<FieldNote> notes;
  ASSERT_TRUE(VerifySetup(tables, setup.id(), VerifyFor::kRun, {}, &notes));
  // Removing Zip renumbers the fields that remain, so Name goes from 2 to 1.
  EXPECT_THAT(Rows(source), ElementsAre("1:[Name]:30"));
  // Corrections are noted before removals. Name's position goes from 1 to 0 because Zip's column
  // stood before it.
  EXPECT_THAT(notes, ElementsAre(Note("[Name]",
                                      "Changed to match the table: size 20 to 30, position 1 to 0"),
                                 Note("[Zip]",
                                      "Not found in the table. Removed from the setup: no "
                                      "value passes through it")));
}

// Without the field, a relation would lose its keys and overwrite, a rule would select other
// records, and a calculation would compute something else.
TEST_F(VerificationTest, NeverDropsAFieldThatSomethingStandsOn) {
  tables.overrides.structure_change = true;
  // One use of Zip of each kind follows. The index names it in other letter case, and must be
  // found all the same.
  setup.Relate(source, destination, "U", {{"Zip", "Zip"}});
  setup.AddCondition(source, "Zip", "=", "02110");
  setup.AddCalculated(source, "Zip code", "[{1}]");
  TestRows(library).tblTables.Change({{&TableRow::table_id, source.table_id}},
                                     [](TableRow& row) { row.index_expr = "+[ZIP]"; });
  const std::vector<std::string> rows = Rows(source);
  MakeTable({"Src", {{"Name", kText, 30}}});

  std::vector<FieldNote> notes;
  EXPECT_FALSE(VerifySetup(tables, setup.id(), VerifyFor::kRun, {}, &notes));
  // All the uses are joined in one note. Name's change of size gets none, because the verification
  // stops before corrections are worked out.
  EXPECT_THAT(notes, ElementsAre(Note("[Zip]",
                                      "Not found in the table, and kept for a relation "
                                      "key and a selection rule and a calculated field "
                                      "and an index")));
  EXPECT_EQ(Rows(source), rows);
  const RelationRow relation = library.tblRelationships.All().at(0);
  // Relation keys are stored as field numbers in brackets, and Zip is number 1 on both sides.
  EXPECT_EQ(relation.update_type + relation.field_order1 + relation.field_order2, "U[1][1]");
  EXPECT_EQ(library.tblConditions.All().size(), 1);
}

// Read by position, the fields after it would take the columns before theirs.
TEST_F(VerificationTest, NeverDropsAFieldOfATextFile) {
  tables.overrides.structure_change = true;
  home.Write("a.txt", "1,2\n");
  // B is missing from the description while its row is still included, so it counts as gone.
  home.Write("TEXT.INI", "[a.txt]\nCol1=A Char Width 1\nCol2=C Char Width 1\n");
  const TableRow text = setup.AddSource(TextTable(home / "a.txt"), {{"A"}, {"B"}, {"C"}});
  std::vector<FieldNote> notes;
  EXPECT_FALSE(VerifySetup(tables, setup.id(), VerifyFor::kRun, text, &notes));
  EXPECT_THAT(notes, ElementsAre(Note("[B]",
                                      "Not found in the table, and kept for the place of "
                                      "its column in the file")));
  EXPECT_EQ(Rows(text).size(), 3);
}

TEST_F(VerificationTest, SaysWhatIsMissing) {
  // An editor accepts a destination whose database file does not exist yet, and does not make it,
  // as the next line confirms.
  ASSERT_TRUE(Verify(VerifyFor::kEditor));
  EXPECT_EQ(dvTableexists(tables, destination.location()), Existence::kUnreachable);
  // No setup has this id, so there are no field rows, which a run refuses.
  EXPECT_FALSE(VerifySetup(tables, "99", VerifyFor::kRun));
  ASSERT_TRUE(dvTableDelete(tables, source.location()));
  EXPECT_FALSE(Verify(VerifyFor::kEditor));
  // The field rows still carry the table's id, so looking up its definition now fails.
  TestRows(library).tblTables.Delete(source);
  EXPECT_FALSE(Verify(VerifyFor::kEditor));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("both a source and a destination"),
                                      HasSubstr("Src\rFile not found."),
                                      HasSubstr("Setup is corrupted! Table definition")));
}

TEST_F(VerificationTest, NeverShiftsTheColumnsOfATextFile) {
  home.Write("a.txt", "A,B,C\n1,2,3\n");
  home.Write("TEXT.INI",
             "[a.txt]\nCol1=A Char Width 1\nCol2=B Char Width 1\nCol3=C Char Width 1\n");
  // The rows leave out B, so C starts one column too early, at position 1 instead of 2.
  const TableRow text = setup.AddSource(TextTable(home / "a.txt"), {{"A"}, {"C"}});
  ASSERT_TRUE(Verify(VerifyFor::kEditor));
  // Numbers run on across all the tables of a side: Src has 1 and 2, A and C got 3 and 4, and the
  // added B gets 5. The order listed is that of the file's columns.
  EXPECT_THAT(Rows(text), ElementsAre("3:[A]:1", "5:[B]:1", "4:[C]:1"));

  setup.Format(text, "A", [](FieldRow& row) {
    row.include = false;
    row.physical_order = 0;
  });
  // A is left out of the setup, so the description may omit it, but the file still holds its
  // column. B is now listed at position 0 and must keep 1, or it would read A's values.
  home.Write("TEXT.INI", "[a.txt]\nCol1=B Char Width 1\nCol2=C Char Width 1\n");
  ASSERT_TRUE(VerifySetup(tables, setup.id(), VerifyFor::kEditor, text));
  EXPECT_EQ(setup.Field(text, "B").physical_order, 1);
}

TEST_F(VerificationTest, ListsTheOutline) {
  // Flattens the outline to one list, with a colon marking the tables.
  const auto lines = [&] {
    std::vector<std::string> texts;
    for (const OutlineTable& table : OutlineLines(library, setup.id(), Side::kSource)) {
      texts.push_back(table.text + ":");
      for (const OutlineField& field : table.fields) texts.push_back(field.text);
    }
    return texts;
  };
  const TableRow machines =
      setup.AddSource(TextTable(home / "MACHINES.txt"), {{"SERIAL no"}, {"hidden"}});
  setup.Format(machines, "hidden", [](FieldRow& row) { row.include = false; });
  // Machines comes before Src although it was added later, names are shown with capitals adjusted,
  // and the field that is not included is missing.
  EXPECT_THAT(lines(), ElementsAre("Machines:", "Serial No", "Src:", "Zip", "Name"));

  // With this set, fields are listed by name instead of by their place in the table.
  setup.ChangeHeader([](SetupRow& header) { header.sort_fields = 1; });
  TestRows(library).tblTables.Delete(machines);
  EXPECT_THAT(lines(), ElementsAre("Src:", "Name", "Zip"));
  EXPECT_THAT(Rows(machines), IsEmpty());
}

TEST_F(VerificationTest, FindsTheDictionarysDirections) {
  // With no rows in tblDictTableExtras, both directions are reported.
  EXPECT_EQ(ImportOrExport(library), "B");
  TestRows(library).tblDictTableExtras.Add({.table_id = source.table_id, .appends = true});
  // No table has the id 99, so its export must not count, and the row is gone afterwards.
  TestRows(library).tblDictTableExtras.Add({.table_id = "99", .exports = true});
  EXPECT_EQ(ImportOrExport(library), "I");
  EXPECT_EQ(library.tblDictTableExtras.All().size(), 1);
  TestRows(library).tblDictTableExtras.Add({.table_id = destination.table_id, .exports = true});
  EXPECT_EQ(ImportOrExport(library), "B");
}

}  // namespace
}  // namespace qv::test
