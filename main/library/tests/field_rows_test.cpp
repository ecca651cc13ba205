/*
 * Checks what happens around a field that is added to a setup or removed from it. Expressions,
 * relations, conditions and replacements name fields by number, so a removal has to renumber or
 * drop these references. The tests build them on the fixture's three tables, remove a field and
 * read the stored rows again. The last two tests cover the aliases that fields and tables are
 * given.
 */
#include "main/library/field_rows.h"

#include <gmock/gmock.h>

#include "main/library/aliases.h"
#include "main/library/library_writes.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Source fields 1 to 4 are A to D, 5 and 6 the look-up's K and V; destination fields 1 to 3 A to C.
struct FieldRows : testing::Test, test::LibraryFixture {
  // Both steps are needed: the first takes the field out, the second closes the gap in the numbers
  // of that side.
  void Remove(const TableRow& table, std::string_view alias) {
    SetupFieldRemove(library, table.side(), setup.Field(table, alias));
    SetupFieldOrderFix(library, setup.id(), table.side());
  }

  std::vector<std::string> Relations() {
    std::vector<std::string> texts;
    for (const RelationRow& row : library.tblRelationships.All({&RelationRow::order_num})) {
      texts.push_back(fmt::format("{} {}={}", row.update_type, row.field_order1, row.field_order2));
    }
    return texts;
  }

  test::SetupBuilder setup{library, "S"};
  TableRow source = setup.AddSource(test::TextTable("/in.txt"), {{"A"}, {"B"}, {"C"}, {"D"}});
  TableRow lookup = setup.AddSource(test::DatabaseTable("/x.mdb", "Look"), {{"K"}, {"V"}});
  TableRow target =
      setup.AddDestination(test::DatabaseTable("/x.mdb", "Out"), {{"A"}, {"B"}, {"C"}});
};

TEST_F(FieldRows, EveryReferenceFollowsItsField) {
  // The second "[{4}]+" stands within quotes. It is text of the expression and not a field, so it
  // must keep its 4.
  setup.AddCalculated(source, "Sum", "[{4}]+\"[{4}]+\"+ [{3}]+[{1}]");
  setup.Relate(source, lookup, "L", {{"D", "K"}});
  setup.Relate(source, target, "U", {{"C", "C"}, {"D", "A"}});
  Writable(library).tblConditions.AddAll({
      {setup.id(), "1", 1, "", "", "", source.table_id, 3, "=", "6", false, lookup.table_id},
      {setup.id(), "1", 2, "", "", "", target.table_id, 3, "=", "4", true, source.table_id},
  });
  Writable(library).tblReplacements.Add({setup.id(), "1", source.table_id, 4});

  // B was source field 2, so C goes from 3 to 2, D from 4 to 3, K from 5 to 4 and V from 6 to 5.
  // The destination's numbers stay, as in "U [2],[3]=[3],[1]".
  Remove(source, "B");

  EXPECT_EQ(setup.Field(source, "Sum").field_name, "[{3}]+\"[{4}]+\"+ [{2}]+[{1}]");
  EXPECT_THAT(Relations(), ElementsAre("L [3]=[4]", "U [2],[3]=[3],[1]"));
  const std::vector<ConditionRow> terms = library.tblConditions.All();
  EXPECT_EQ(std::pair(terms.at(0).field_order, terms[0].field_value),
            std::pair(2, std::string("5")));
  EXPECT_EQ(std::pair(terms.at(1).field_order, terms[1].field_value),
            std::pair(3, std::string("4")));
  EXPECT_EQ(library.tblReplacements.Get({}).field_order, 3);
  // Seven source fields, "Sum" included, have become six, so the next number is 7.
  EXPECT_EQ(IssueFieldOrder(library, setup.id(), Side::kSource), 7);
}

TEST_F(FieldRows, NothingPointsAtTheFieldThatTakesARemovedNumber) {
  setup.AddCalculated(source, "Sum", "[{2}]+[{3}]");
  setup.Relate(source, lookup, "L", {{"B", "K"}});
  setup.Relate(source, target, "U", {{"B", "B"}});
  setup.AddCondition(source, "B", "=", "x");
  Writable(library).tblReplacements.Add({setup.id(), "1", source.table_id, 2});

  // C takes number 2 now. A reference to B that kept its 2 would silently mean C.
  Remove(source, "B");

  // The lost field becomes an empty text, which keeps the expression whole, and "[{3}]" follows C
  // to 2.
  EXPECT_EQ(setup.Field(source, "Sum").field_name, "\"\"+[{2}]");
  // The relation rows stay, without keys; the condition and the replacement go altogether.
  EXPECT_THAT(Relations(), ElementsAre("L =", "U ="));
  EXPECT_THAT(library.tblConditions.All(), IsEmpty());
  EXPECT_THAT(library.tblReplacements.All(), IsEmpty());
}

TEST_F(FieldRows, RemovingADestinationFieldUnlinksItAndDropsItsKey) {
  setup.LinkSameNames(source, target);
  setup.Relate(source, target, "U", {{"A", "A"}});
  Remove(target, "A");
  EXPECT_FALSE(setup.Field(source, "A").IsLinked());
  // B's link holds although its destination field moves from number 2 to 1.
  EXPECT_TRUE(setup.Field(source, "B").IsLinked());
  EXPECT_THAT(Relations(), ElementsAre("U ="));
}

TEST_F(FieldRows, AnAddedFieldGetsAnAliasOfItsOwn) {
  // "a" clashes with A, and this alias uses up the suffix -2, so the new field has to go on to -3.
  setup.AddCalculated(source, "A-2()", "\"x\"");
  const FieldRow counter =
      SetupFieldAdd(library, source, {"a", db::FieldType::kLong, 4, db::kAutoIncrement});
  EXPECT_EQ(counter.field_alias, "a-3");
  EXPECT_EQ(counter.field_type, db::FieldType::kCounter);
  EXPECT_TRUE(IsFieldAliasFree(library, Side::kSource, counter));

  const db::FieldDef long_name{std::string(45, 'n')};
  SetupFieldAdd(library, source, long_name);
  // The second field of this name needs a suffix, and its alias is cut to make room: 38 letters
  // and "-2" are 40 characters.
  EXPECT_EQ(SetupFieldAdd(library, source, long_name).field_alias, fmt::format("{:n<38}-2", ""));

  // A row cannot hold a longer name in its brackets; the error says so rather than the engine.
  const size_t rows = library.FieldsOf(source).size();
  EXPECT_THAT([&] { SetupFieldAdd(library, source, {std::string(65, 'w')}); },
              testing::ThrowsMessage<Error>(testing::HasSubstr("longer than 64 characters")));
  // The name is refused before a row is written.
  EXPECT_EQ(library.FieldsOf(source).size(), rows);
}

TEST_F(FieldRows, ATableAliasIsAskedForUntilItIsFree) {
  const TableAliasRequest request{setup.id(), "look", "look", "Next"};
  // "Look" is taken, so the user is asked. The answer "next" is refused too: it is the request's
  // last value in other case.
  user.inputs = {"next", "Free"};
  EXPECT_EQ(UniqueTableAlias(library, request), "Free");
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("'LOOK' already exists in this Setup."),
                                      HasSubstr("next\r already exists."), "Enter table alias:"));
  // No input is left by now, and without an answer there is no alias.
  EXPECT_EQ(UniqueTableAlias(library, request), std::nullopt);
  // "Look" is taken in setup S alone, so another setup may use it.
  EXPECT_EQ(UniqueTableAlias(library, {"DICT", "", "Look"}), "Look");
}

}  // namespace
}  // namespace qv
