// Linking, copying and deleting the parts of a setup.

#include <gmock/gmock.h>

#include "main/library/copy_setup.h"
#include "main/library/delete_table.h"
#include "main/library/library_file.h"
#include "main/library/library_writes.h"
#include "main/library/links.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv {
namespace {

using db::FieldType;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

// Starts each test with one setup of a text source and a database destination. The three field
// pairs differ on purpose: "Id" meets a counter, "Émile" matches only where case is ignored for
// accented letters too, and "Note" has no namesake.
class Editing : public testing::Test, protected test::LibraryFixture {
 protected:
  // Writes each link as "alias>setup.alias". The setup id is read from the linked table and not
  // from the argument, so a link that leads into another setup shows. The setup and the linked
  // tables must exist, as both are dereferenced unchecked.
  std::vector<std::string> Links(const std::string& setup_id) const {
    std::vector<std::string> links;
    for (const FieldRow& field : LinkedFields(library, *library.FindSetup(setup_id))) {
      links.push_back(field.field_alias + ">" + library.FindTable(field.linked_table_id)->setup_id +
                      "." + field.linked_field_alias);
    }
    return links;
  }

  SetupCopy CopyAs(std::string name) const {
    return {.library_file = library.gLibraryFile, .source_id = setup.id(), .new_name = name};
  }

  test::SetupBuilder setup{library, "Orders"};
  TableRow in = setup.AddSource(test::TextTable(home / "in.txt"), {{"Id"}, {"Émile"}, {"Note"}});
  TableRow out = setup.AddDestination(test::DatabaseTable(home / "out.mdb", "out"),
                                      {{"ID", FieldType::kCounter}, {"ÉMILE"}, {"Remark"}});
};

TEST_F(Editing, LinksMatchingFieldsButNoCounterAndRelatesTheTablesOnce) {
  LinkMatchingFields(library, in, out);
  // "Note" finds no namesake above and is linked by hand. Both links go between the same two
  // tables, so one relation row of type "A" has to serve them.
  LinkField(library, setup.Field(in, "Note"), setup.Field(out, "Remark"));

  const std::string to = ">" + setup.id() + ".";
  EXPECT_THAT(Links(setup.id()), ElementsAre("Émile" + to + "ÉMILE", "Note" + to + "Remark"));
  EXPECT_THAT(library.tblRelationships.All(), ElementsAre(Field(&RelationRow::update_type, "A")));

  UnlinkFields(library, {setup.Field(in, "Émile")});
  EXPECT_THAT(Links(setup.id()), ElementsAre("Note" + to + "Remark"));
}

TEST_F(Editing, RelatingAgainLeavesAMergeAloneUntilItIsSaved) {
  const RelationRow merge = setup.Relate(in, out, "U", {{"Id", "ID"}});
  // "Note" is the third source field, hence "[3]" in the row that is returned. The stored merge
  // keeps its own key, as the next line checks, until a caller saves the returned row.
  EXPECT_EQ(RelateTables(library, setup.Field(in, "Note"), out).field_order1, "[3]");
  EXPECT_EQ(library.tblRelationships.All().front().field_order1, merge.field_order1);

  const TableRow codes = setup.AddSource(test::TextTable(home / "codes.txt"), {{"Code"}});
  EXPECT_FALSE(IsReached(library, codes));
  // "codes" is a source as well, so this relation is a look-up, "L", and comes after the merge. It
  // is also what makes the table reached.
  const RelationRow look_up = RelateTables(library, setup.Field(in, "Note"), codes);
  EXPECT_EQ(look_up.update_type, "L");
  EXPECT_GT(look_up.order_num, merge.order_num);
  EXPECT_TRUE(IsReached(library, codes));
}

TEST_F(Editing, CalculatedCopiesGetNumbersAndAliasesOfTheirOwn) {
  LinkField(library, setup.Field(in, "Note"), setup.Field(out, "Remark"));
  // The copy's expression "[{3}]" names "Note" by its number. The copy starts without a link
  // although "Note" has one.
  const FieldRow first = AddCalculatedCopy(library, setup.Field(in, "Note"));
  const FieldRow second = AddCalculatedCopy(library, setup.Field(in, "Note"));

  EXPECT_EQ(first.field_name, "[{3}]");
  EXPECT_FALSE(first.IsLinked());
  EXPECT_THAT((std::vector{first.field_alias, second.field_alias}),
              ElementsAre("Note-2()", "Note-3()"));
  // The table has three fields, so the copies get the numbers 4 and 5.
  EXPECT_THAT((std::vector{first.field_order, second.field_order}), ElementsAre(4, 5));
}

TEST_F(Editing, ACopyRefersOnlyToItsOwnRowsAndKeepsWhatIsNoId) {
  LinkMatchingFields(library, in, out);
  const std::string condition = setup.AddCondition(in, "Id", ">", "1");
  setup.Format(in, "Id", [&](FieldRow& row) { row.condition_id = condition; });
  // No condition row has this id, so there is nothing to translate it to and the copy must carry
  // it over unchanged.
  setup.Format(in, "Émile", [](FieldRow& row) { row.condition_id = "{IFBLANK}"; });
  // An id of blanks alone names no table. The copy must neither fail on it nor make a link of it,
  // which Links(id) shows below.
  setup.Format(in, "Note", [](FieldRow& row) { row.linked_table_id = "     "; });

  const std::string id = CopySetup(library, CopyAs("Copy")).value();

  const std::vector<FieldRow> fields = library.FieldsOf(Side::kSource, id);
  const ConditionRow term = library.tblConditions.Get({{&ConditionRow::setup_id, id}});
  // The term has a new id in the copy, and the field "Id" must name that one, not the id it was
  // copied with.
  EXPECT_NE(term.condition_id, condition);
  EXPECT_THAT(fields, ElementsAre(Field(&FieldRow::condition_id, term.condition_id),
                                  Field(&FieldRow::condition_id, "{IFBLANK}"),
                                  Field(&FieldRow::condition_id, "")));
  // The copy's own setup id stands behind the ">", so the link was moved to the copied destination
  // table.
  EXPECT_THAT(Links(id), ElementsAre("Émile>" + id + ".ÉMILE"));
  EXPECT_EQ(term.table_id, fields[0].table_id);
  EXPECT_EQ(library.FindSetup(id)->source_table_id, fields[0].table_id);
  EXPECT_EQ(library.tblRelationships.Get({{&RelationRow::setup_id, id}}).table_id2,
            fields[1].linked_table_id);
}

TEST_F(Editing, ACopyReplacesItsNamesakeOnlyWhenItSucceedsAndNeverItsSource) {
  // "ORDERS" is the source's own name in other case. Replacing the namesake would delete what is
  // being copied, so the call gives back the source's id and its two tables stay.
  EXPECT_EQ(CopySetup(library, CopyAs("ORDERS")), setup.id());
  EXPECT_EQ(library.TablesOf(setup.id()).size(), 2);

  const std::string first = CopySetup(library, CopyAs("Copy")).value();
  // Without this table the second copy fails. The first copy, which it was to replace, must still
  // have both its tables afterwards.
  LibraryWrites::Database(library)->DeleteTable("qvRelationships");
  EXPECT_THROW(CopySetup(library, CopyAs("Copy")), Error);
  EXPECT_EQ(library.TablesOf(first).size(), 2);
}

TEST_F(Editing, SetupsAndTheDictionaryComeFromAnotherLibrary) {
  const Path other_file = home / "other.mdb";
  CreateLibrary(services.engine, other_file, "");
  Library other(services);
  other.Open(other_file);
  Writable(other).tblSetupHeader.Add(
      {.setup_id = "DICT", .setup_name = std::string(kDictionaryName)});
  Writable(other).tblTables.Add({.table_id = "1", .setup_id = "DICT", .table_alias = "Customers"});
  // The extras row is tied to its table by id alone. The dictionary's table may get another id in
  // the copy, so the check below compares the two ids rather than expecting "1".
  Writable(other).tblDictTableExtras.Add({.table_id = "1", .merges = true});

  ASSERT_TRUE(CopyDictionaryFrom(library, other_file));
  // Copying from the library's own file succeeds too, and must neither empty the dictionary nor
  // double it.
  ASSERT_TRUE(CopyDictionaryFrom(library, library.gLibraryFile));
  const std::vector<TableRow> tables = library.TablesOf("DICT");
  ASSERT_THAT(tables, ElementsAre(Field(&TableRow::table_alias, "Customers")));
  EXPECT_THAT(library.tblDictTableExtras.All(),
              ElementsAre(Field(&DictExtrasRow::table_id, tables[0].table_id)));

  // Here the setup is looked up by name, with case ignored, and goes the other way: from the
  // fixture's library into the other one.
  const auto id = CopySetup(
      other, {.library_file = library.gLibraryFile, .source_name = "orders", .new_name = "Theirs"});
  EXPECT_EQ(other.FieldsOf(Side::kDestination, id.value()).size(), 3);
  // An unknown name gives no value and one message to the user, not an exception.
  EXPECT_FALSE(CopySetup(library, {.library_file = other_file, .source_name = "Nothing"}));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("does not exist for INI parameter")));
}

// The old dictionary goes only with the copy that takes its place.
TEST_F(Editing, AFailedDictionaryCopyKeepsTheOldDictionary) {
  Writable(library).tblSetupHeader.Add(
      {.setup_id = "DICT", .setup_name = std::string(kDictionaryName)});
  Writable(library).tblTables.Add(
      {.table_id = library.NewTableId(), .setup_id = "DICT", .table_alias = "Mine"});
  const Path other_file = home / "other.mdb";
  CreateLibrary(services.engine, other_file, "");
  {
    // The block closes this library before the copy reads its file.
    Library other(services);
    other.Open(other_file);
    Writable(other).tblTables.Add({.table_id = "1", .setup_id = "DICT", .table_alias = "Theirs"});
    LibraryWrites::Database(other)->DeleteTable(
        "qvRelationships");  // so that it cannot be read whole
  }
  EXPECT_THROW(CopyDictionaryFrom(library, other_file), Error);
  EXPECT_THAT(library.TablesOf("DICT"), ElementsAre(Field(&TableRow::table_alias, "Mine")));
  EXPECT_TRUE(library.FindSetup("DICT"));
}

TEST_F(Editing, DeletingATableTakesItsLinksAndRelationsAlong) {
  LinkMatchingFields(library, in, out);
  // The first answer refuses the first deletion, which leaves the link in place; the other two
  // serve the two deletions that follow.
  user.answers = {Answer::kNo, Answer::kYes, Answer::kYes};
  EXPECT_FALSE(DeleteTable(library, out));
  EXPECT_EQ(Links(setup.id()).size(), 1);

  EXPECT_TRUE(DeleteTable(library, out));
  EXPECT_THAT(Links(setup.id()), testing::IsEmpty());
  EXPECT_THAT(library.tblRelationships.All(), testing::IsEmpty());
  EXPECT_TRUE(DeleteTable(library, in));
  // "in" was the setup's source table, so the setup must not go on naming it.
  EXPECT_EQ(library.FindSetup(setup.id())->source_table_id, "");
  // The rows of deleted tables are kept here until PurgeDeletedTables() removes them.
  EXPECT_EQ(library.tblDeletedTables.All().size(), 2);
}

}  // namespace
}  // namespace qv
