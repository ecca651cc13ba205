// Structures, the conversions between drivers, and the checks of names.

#include "main/tables/opening/structures.h"

#include "main/library/modify_structure.h"
#include "main/tables/opening/name_checks.h"
#include "main/tables/opening/stored_tables.h"
#include "main/tables/opening/type_conversion.h"
#include "main/tables/tests/tables_fixture.h"
#include "platform/system/file.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;

// Every test starts with one record in Old and an index on each of Name and Count. The member
// records must stay declared before old, whose initializer reads it.
class StructureTest : public TablesTest {
 protected:
  static FieldRow Column(std::string name, db::FieldType type = kText, int size = 10) {
    return {.field_name = std::move(name), .field_type = type, .field_size = size};
  }

  // Calls the modification directly, so a failure reaches the test as an exception and not as a
  // notice to the user.
  void Modify(const std::vector<db::FieldChange>& changes) {
    ModifyStructure(services, *tables.DatabaseOf(old.location()), old.table_name, changes);
  }

  const Records records = {{1, "12 apples", 300}};
  const TableRow old = MakeTable({"Old",
                                  {{"Id", kLong}, {"Name", kText, 20}, {"Count", kInteger}},
                                  {{"ByName", {{"Name"}}}, {"ByCount", {{"Count"}}}}},
                                 records);
};

TEST_F(StructureTest, ReplacesATable) {
  // The second column joins two others by an expression and is no field of its own, so it is left
  // out of the new table. The counter becomes an auto-increment long of 4 bytes whatever size was
  // given. The old records and indexes go with the old table.
  const FieldRow fields[] = {Column("[Id]", kCounter), Column("[{1}]+[{2}]"), Column("[Name]")};
  ASSERT_TRUE(BuildStructure(tables, old, fields));
  EXPECT_THAT(Stored(old), IsEmpty());
  EXPECT_THAT(Describe(old).fields, ElementsAre(db::FieldDef{"Id", kLong, 4, db::kAutoIncrement},
                                                db::FieldDef{"Name", kText, 10}));
  EXPECT_EQ(Describe(old).FindIndex("ByName"), nullptr);
}

// Four failures in turn: no fields at all, two names that differ only in case, a copy from a
// missing table, and a text that cannot become a date. The old table may be replaced only once the
// new one is complete, so its record must outlast them all.
TEST_F(StructureTest, AFailureLeavesTheOldTable) {
  EXPECT_FALSE(BuildStructure(tables, old, {}));
  EXPECT_THAT(user.shown, ElementsAre("Table structure for 'Old' no longer exists."));
  user.error_responses = {ErrorResponse::kIgnore};
  EXPECT_FALSE(BuildStructure(tables, old, std::vector{Column("[A]"), Column("[a]")}));
  EXPECT_FALSE(CopyStructure(tables, {old.database_name, "", "Gone"}, old.location(), true));
  EXPECT_THROW(Modify({{"Name", "Name", 8, kDate}}), Error);
  EXPECT_EQ(Stored(old), records);
}

TEST_F(StructureTest, KeepsToTheRulesOfDbaseAndParadox) {
  // The blank and the full stop each become an underscore, and the 300 characters are cut to the
  // 254 that FoxPro allows.
  const FieldRow fields[] = {Column("[ORDER NO.]", kText, 300), Column("[NEXT]")};
  const TableRow fox = DatabaseTable(home.path(), "ORDERS.DBF", "FOXPRO 2.5;");
  ASSERT_TRUE(BuildStructure(tables, fox, fields));
  EXPECT_THAT(Describe(fox).fields,
              ElementsAre(db::FieldDef{"ORDER_NO_", kText, 254}, db::FieldDef{"NEXT", kText, 10}));

  TableRow paradox = DatabaseTable(home.path(), "KEYED.DB", "PARADOX 4.X;");
  // Paradox needs a primary key, so the build is refused and no table may be left behind. With
  // NEXT named in the index expression the same build succeeds and the index is primary.
  EXPECT_FALSE(BuildStructure(tables, paradox, std::span(fields).last(1)));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("You must define a primary key")));
  EXPECT_EQ(dvTableexists(tables, paradox.location()), Existence::kMissing);
  paradox.index_expr = "+[NEXT]";
  ASSERT_TRUE(BuildStructure(tables, paradox, std::span(fields).last(1)));
  EXPECT_THAT(Describe(paradox).indexes, ElementsAre(Field(&db::IndexDef::primary, true)));
}

TEST_F(StructureTest, CopiesInTheDestinationsTypesOrEmptiesInPlace) {
  TestRows(library).tblDrivers.Change({{&DriverRow::driver_connect, ""}}, [](DriverRow& row) {
    // Under this rule the long Id (4) becomes a double (7), the integer Count (3=0) is unsupported
    // and left out of the copy, and text (10) stays as it is.
    row.data_type_conversion = "[3=0] [4=7] [10]";
  });
  library.LoadDrivers();
  const TableRow copy = DatabaseTable(old.database_name, "Copy");
  ASSERT_TRUE(CopyStructure(tables, old.location(), copy.location(), false));
  EXPECT_THAT(Describe(copy).fields,
              ElementsAre(db::FieldDef{"Id", kDouble, 8}, db::FieldDef{"Name", kText, 20}));

  // Copied onto itself, the table is emptied in place and the rule is not applied: ByCount
  // survives, which it could not if Count had been left out.
  ASSERT_TRUE(CopyStructure(tables, old.location(), old.location(), true));
  EXPECT_THAT(Stored(old), IsEmpty());
  EXPECT_EQ(Describe(old).indexes.size(), 2);
}

TEST_F(StructureTest, ChangesFieldsAndKeepsTheRecords) {
  // An empty new name removes a field and an empty old name adds one. "12 apples" turns into 12,
  // 300 does not fit in a byte and turns into 0, and the added field is null. ByName follows its
  // field to the new name.
  Modify({{"Id", ""},
          {"Name", "Apples", 4, kLong},
          {"Count", "Count", 1, kByte},
          {"", "New", 5, kText}});
  EXPECT_EQ(Stored(old), Records({{12, 0, Value::Null()}}));
  EXPECT_EQ(Describe(old).FindIndex("ByName")->fields[0].name, "Apples");
}

TEST_F(TablesTest, DropsABtrieveTableWithItsDefinition) {
  const DriverRow driver = library.DriverFor("BTRIEVE;").value();
  user.answers = {Answer::kYes};
  ASSERT_TRUE(VerifyDatabase(tables, home / "FILE.DDF", driver, false));
  const TableRow row = DatabaseTable(home / "FILE.DDF", "Parts", "BTRIEVE;");
  ASSERT_TRUE(BuildStructure(tables, row, std::vector{FieldRow{.field_name = "[Name]"}}));

  // The deletion needs index.btv. Without that file it is refused; with it, the contents end up in
  // index.ddf. Deleting a table that is already gone counts as success.
  EXPECT_FALSE(dvTableDelete(tables, row.location()));
  EXPECT_EQ(user.shown.back(), "Unable to delete btrieve table.");
  home.Write("index.btv", "indexes");
  EXPECT_TRUE(dvTableDelete(tables, row.location()));
  EXPECT_EQ(home.Read("index.ddf"), "indexes");
  EXPECT_EQ(dvTableexists(tables, row.location()), Existence::kMissing);
  EXPECT_TRUE(dvTableDelete(tables, row.location()));
}

TEST_F(TablesTest, ConvertsTypesAndSizes) {
  // A counter stays one only where the kind of table has counters; elsewhere it is treated as a
  // long. A type that the driver's rule does not mention gives kNone, and a connect string without
  // a driver throws.
  EXPECT_EQ(ConvertDataType(library, "", kCounter), kCounter);
  EXPECT_EQ(ConvertDataType(library, "EXT;TEXT", kCounter), kLong);
  EXPECT_EQ(ConvertDataType(library, "EXT;TEXT", kLongBinary), kText);
  EXPECT_EQ(ConvertDataType(library, "PARADOX 4.X;", kYesNo), kInteger);
  EXPECT_EQ(ConvertDataType(library, "EXT;EXCEL", static_cast<db::FieldType>(9)), kNone);
  EXPECT_THROW(ConvertDataType(library, "ABACUS;", kText), Error);

  // Text of size 0 gets the default of 30. The double of size 13 matches no listed size and falls
  // back to the standard 8 for its type, as does the 300 for LOTUS, which is first cut to 255.
  const struct {
    db::FieldType type;
    int size;
    const char* connect;
    int expected;
  } sizes[] = {
      {kText, 300, "FOXPRO 2.5;", 254},
      {kText, 300, "EXT;EXCEL", 255},
      {kText, 0, "", 30},
      {kDouble, 13, "DBASE III;", 8},
      {kText, 255, "DBASE IV;", 254},
      {kText, 255, "PARADOX 4.X;", 255},
      {kText, 300, "PARADOX 3.X;", 255},
      {kText, 300, "", 300},
      {kDouble, 300, "EXT;LOTUS", 8},
      {kText, 300, "EXT;TEXT", 300},
  };
  for (const auto& [type, size, connect, expected] : sizes) {
    EXPECT_EQ(ConvertFieldSize(library, type, size, connect), expected) << connect << " " << size;
  }
}

TEST(ConvertFieldNameTest, GivesValidAndUniqueNames) {
  const std::vector<std::string> others = {"Amount", "AMOUNT2", "ABCDEFGHIJ"};
  // "ABCDEFGHIJKL" is cut to ten characters, which are taken, so two more give way to the 2.
  // "AMOUNT" clashes with Amount, and AMOUNT2 is taken as well, which leads to AMOUNT23. An empty
  // name counts as taken and becomes "2".
  const struct {
    const char *name, *connect, *expected;
  } cases[] = {
      {"[Cust #]", "DBASE III;", "Cust_NO"},
      {"_Größe", "FOXPRO 2.5;", "ZGr__e"},
      {"ABCDEFGHIJKL", "DBASE IV;", "ABCDEFGH2"},
      {"Price (net)", "PARADOX 3.X;", "Price _net_"},
      {" a,b", "EXT;TEXT", "a_b"},
      {"AMOUNT", "", "AMOUNT23"},
      {"", "", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertFieldName(c.name, c.connect, others), c.expected);
}

TEST_F(TablesTest, VerifyDatabaseOffersToMakeWhatIsMissing) {
  const DriverRow own = library.DriverFor("").value();
  // With true as the last argument the missing database is refused and not made. With false it is
  // made, .MDB is added to the name, and its directory becomes the driver's default.
  EXPECT_FALSE(VerifyDatabase(tables, home / "new", own, true));
  EXPECT_EQ(VerifyDatabase(tables, home / "new", own, false), home / "new.MDB");
  EXPECT_TRUE(IsFile(home / "new.MDB"));
  EXPECT_EQ(library.DriverFor("")->default_directory, home.path());
  EXPECT_FALSE(VerifyDatabase(tables, home.Write("junk.mdb", "no database"), own, true));
  EXPECT_THAT(user.shown.back(), HasSubstr("Unable to open this database."));

  const DriverRow dbase = library.DriverFor("DBASE III;").value();
  EXPECT_FALSE(VerifyDatabase(tables, "no/drive", dbase, true));
  EXPECT_EQ(user.shown.back(), "Path is invalid. Please specify a drive letter.");
  // For dBASE the database is a directory, which is made once the user says yes.
  user.answers = {Answer::kYes};
  EXPECT_TRUE(VerifyDatabase(tables, home / "tables", dbase, true));
  EXPECT_TRUE(IsDirectory(home / "tables"));
}

TEST_F(TablesTest, VerifyTableNameRefusesBadNames) {
  const DriverRow dbase = library.DriverFor("DBASE III;").value();
  home.Write("JUNK.DBF", "no table");
  // The extension given is replaced by the driver's, so gone.txt is looked for as GONE.DBF.
  // NINELETTE has nine letters, one too many. JUNK.DBF exists but holds no table. Each name must
  // bring exactly one notice, so the first failed check ends the matter.
  const std::pair<const char*, const char*> cases[] = {
      {"", "No tablename specified!"},
      {"../UP", "Not a valid DOS file name."},
      {"NINELETTE.DBF", "limited to 8 characters"},
      {"A B", "Must be a valid DOS name."},
      {"gone.txt", "GONE.DBF\rCannot find file.\r\rPlease verify"},
      {"junk", "Could not open table 'JUNK.DBF'."},
  };
  for (const auto& [name, message] : cases) {
    user.shown.clear();
    EXPECT_FALSE(VerifyTableName(tables, home.path(), name, dbase, false));
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(message)));
  }
}

TEST_F(TablesTest, VerifyTableNameDeletesADestinationOnlyWhenTold) {
  using enum Answer;
  const DriverRow text = library.DriverFor("EXT;TEXT").value();
  // With no setup running there are two questions: yes to the first keeps the existing file, and
  // only no followed by yes deletes it. During a run there is one question, and yes deletes.
  const struct {
    const char* running;
    std::deque<Answer> answers;
    bool accepted, kept;
  } cases[] = {
      {"", {kYes}, true, true},  {"", {kNo, kNo}, false, true}, {"", {kNo, kYes}, true, false},
      {"1", {kNo}, false, true}, {"1", {kYes}, true, false},
  };
  for (const auto& c : cases) {
    // Written again for each case, since an earlier one may have deleted it.
    const std::string file = home.Write("OUT.TXT", "old");
    services.ChooseRunSetup(c.running);
    user.answers = c.answers;
    const auto verified = VerifyTableName(tables, home.path(), "out", text, true);
    EXPECT_EQ(verified.has_value(), c.accepted);
    EXPECT_EQ(verified && verified->existing_destination, c.accepted && c.kept);
    EXPECT_EQ(IsFile(file), c.kept);
  }
}

}  // namespace
}  // namespace qv::test
