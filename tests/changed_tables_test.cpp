// Tables that changed behind the back of the setup that names them, run by the built program.
// Nobody steers these runs, so a run may not drop what it cannot find: it stops before it has
// changed the library or a destination, and its log names the field.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/database/engine.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/main/test_rows.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

using enum db::FieldType;
using testing::AllOf;
using testing::HasSubstr;

// Any status but zero will do. The status and the standard error are there to explain a failure.
MATCHER(Refused, "") {
  *result_listener << "status " << arg.status << ": " << arg.err;
  return arg.status != 0;
}

// Holds the library open for building setups, and a data.mdb beside it for the tables they name.
// The tests look at both through sqlite3, so that what they see is what the files hold and not
// what the engine under test makes of them.
class ChangedTables : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    builder_.services.engine.CreateDatabase(home / "data.mdb");
    builder_.library.Open(library());
  }

  // Setups are built through this before Run, and may be read again after it, since Run opens the
  // library anew.
  Library& setup_library() { return builder_.library; }  // closed while the program runs

  // Takes statements as well as queries. The rows come back with a bar between the columns and a
  // line feed after each, so a row of 7 and kept reads "7|kept\n".
  std::string Query(const std::string& sql) const {
    return OutputOf({"sqlite3", home / "data.mdb", sql});
  }

  // Everything that a run could change in the library, by another reader.
  std::string SetupRows() const {
    // The four tables come as one string, to be compared before and after a run. The setup's
    // header is not among them.
    return OutputOf({"sqlite3", library(),
                     "select * from qvSourceDetail; select * from qvDestnDetail; "
                     "select * from qvRelationships; select * from qvConditions;"});
  }

  // Turns the verification on, which most of these tests are about. A test that wants a run
  // without it builds its SetupBuilder directly.
  SetupBuilder NewSetup(const std::string& name, const std::string& transfer_type = "I") {
    SetupBuilder setup(setup_library(), name, transfer_type);
    setup.ChangeHeader([](SetupRow& header) { header.verify_setup = true; });
    return setup;
  }

  // The test's library is closed meanwhile, as another program would close it.
  Finished Run(const std::string& name) {
    builder_.library.CloseSystemFiles();
    // The three commands run the setup without a window and end the program, so its exit status
    // tells how the run went.
    Finished finished = Start(fmt::format("[HIDE][RUN({})][CLOSE]", name));
    builder_.library.Open(library());
    return finished;
  }

  std::string Log() const { return home.Read("QV.LOG"); }

 private:
  LibraryFixture builder_;
};

// What changes in the setup and in data.mdb, and the log line that names the field.
enum class CodeUse { kNone, kCondition, kCalculated };  // nothing else uses Code

// The fixture builds the setup around code_use before the test runs the sql, so the setup still
// describes the tables as they were. What is logged is compared from just behind "Verify," and may
// stop short of the line's end.
struct Change {
  std::string label;
  CodeUse code_use;
  std::string sql;
  std::string logged;
};

// GoogleTest finds this by its name and names the case by its label, where it would otherwise
// print the bytes of the struct.
void PrintTo(const Change& change, std::ostream* out) { *out << change.label; }

// MERGE updates the four people by their key.
class ChangedMerge : public ChangedTables, public testing::WithParamInterface<Change> {
 protected:
  // The base must go first, as it makes data.mdb and opens the library that the setup is written
  // to.
  void SetUp() override {
    ChangedTables::SetUp();
    // Each Id of src is also in people, so a run that went ahead would replace 'old' in every row
    // and could not go unnoticed.
    Query(
        "create table src (Id integer, Name varchar(12), Code varchar(4));"
        "insert into src values (1, 'Ann', 'a'), (2, 'Bob', 'b'), (3, 'Ann', 'c'), (4, 'Bob', 'd');"
        "create table people (Id integer primary key, Name varchar(12), Note varchar(12));"
        "insert into people values (1, 'old', ''), (2, 'old', ''), (3, 'old', ''), (4, 'old', "
        "'');");
    SetupBuilder setup = NewSetup("MERGE");
    src = setup.AddSource(DatabaseTable(home / "data.mdb", "src"),
                          {{"Id", kLong, 4}, {"Name", kText, 12}, {"Code", kText, 4}});
    people = setup.AddDestination(DatabaseTable(home / "data.mdb", "people"),
                                  {{"Id", kLong, 4}, {"Name", kText, 12}, {"Note", kText, 12}});
    setup.Link(src, "Id", people, "Id");
    setup.Link(src, "Name", people, "Name");
    // The pair of Ids is the key that finds the row to update, which is why losing it on either
    // side is among the cases.
    setup.Relate(src, people, "U", {{"Id", "Id"}});
    // Code is given to the setup but linked to nothing. Whether anything needs it depends on the
    // branches below.
    const int code = setup.Field(src, "Code").field_order;
    if (GetParam().code_use == CodeUse::kCondition) {
      // None of the four codes is z, so the rule lets every record through and cannot itself be
      // why nothing was copied.
      const std::string condition = setup.AddCondition(src, "Code", "<>", "z");
      // The condition takes effect for the source through the id in the table's own row, so that
      // row has to be saved again.
      TestRows(setup_library())
          .tblTables.Change({{&TableRow::table_id, src.table_id}},
                            [&](TableRow& row) { row.condition_id = condition; });
    } else if (GetParam().code_use == CodeUse::kCalculated) {
      // The doubled braces are literal ones: for a field order of 3 the expression is [{3}]+"-".
      // It refers to the field by number, so the name Code does not occur in it.
      setup.AddCalculated(src, "Label", fmt::format("[{{{}}}]+\"-\"", code));
      setup.Link(src, "Label", people, "Note");
    }
  }

  TableRow src;
  TableRow people;
};

// The setup's rows are read before the table changes, and people after it, because one of the
// statements alters people itself. The two comparisons then show what the run did and nothing
// else.
TEST_P(ChangedMerge, StopsBeforeItChangesAnything) {
  const std::string rows = SetupRows();
  Query(GetParam().sql);
  const std::string people_before = Query("select * from people");

  EXPECT_THAT(Run("MERGE"), Refused());
  EXPECT_EQ(Query("select * from people"), people_before);
  EXPECT_EQ(SetupRows(), rows);
  // Record 0 shows that the complaint came before the first record was read.
  EXPECT_THAT(Log(), AllOf(HasSubstr("EXCEPTION,RECORD 0,Verify," + GetParam().logged),
                           HasSubstr("STATUS:Cancelled"), HasSubstr("Verify Failed")));
}

// The second and third case drop the same column and expect the same line; they differ in what
// still stands on it. The last one alters the destination, the others the source.
INSTANTIATE_TEST_SUITE_P(
    EachField, ChangedMerge,
    testing::Values(Change{"the source's key", CodeUse::kNone, "alter table src drop column Id",
                           "Table:src,Field:[Id],Not found in the table"},
                    Change{"a field that only a selection rule uses", CodeUse::kCondition,
                           "alter table src drop column Code", "Table:src,Field:[Code],Not found"},
                    Change{"a field that only a calculated field uses", CodeUse::kCalculated,
                           "alter table src drop column Code", "Table:src,Field:[Code],Not found"},
                    Change{"the destination's key", CodeUse::kNone,
                           "alter table people rename column Id to Key",
                           "Table:people,Field:[Id],Not found"}));

// A source in which the verification cannot find one of the setup's fields, whatever the reason.
struct Unfound {
  std::string label;
  // A function and not a row, because the home directory exists only while a test runs, long after
  // these parameters were made.
  std::function<TableRow(const TempDir& home)> source;  // makes its files
  // Used for the source and the destination alike, so that the links can be made by name.
  std::vector<db::FieldDef> fields;
  std::string logged;
};

void PrintTo(const Unfound& unfound, std::ostream* out) { *out << unfound.label; }

// The data file has no line of names, and the table says so too, so the names can come from the
// Col lines of TEXT.INI alone.
TableRow TextWithColumns(const TempDir& home, const std::string& columns) {
  home.Write("in.txt", "\"a\",\"b\",\"c\"\r\n");
  home.Write("TEXT.INI", "[in.txt]\r\nColNameHeader=False\r\nFormat=CSVDelimited\r\n" + columns);
  TableRow text = TextTable(home / "in.txt");
  text.first_row_fields = false;
  return text;
}

class UnfoundField : public ChangedTables, public testing::WithParamInterface<Unfound> {};

// Once a verification dropped such a field from the setup and ran on without a word.
TEST_P(UnfoundField, StopsTheRunBeforeItChangesAnything) {
  // The dBASE case needs a sample file. The check stands ahead of all the kinds, so without the
  // samples none of them runs.
  SKIP_WITHOUT_SAMPLES();
  SetupBuilder setup = NewSetup("COPY", "E");
  const TableRow source = setup.AddSource(GetParam().source(home), GetParam().fields);
  // No out.txt exists yet. If the run so much as opened its destination, the file would be there
  // afterwards.
  const TableRow destination = setup.AddDestination(TextTable(home / "out.txt"), GetParam().fields);
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "O");
  const std::string rows = SetupRows();

  EXPECT_THAT(Run("COPY"), Refused());
  EXPECT_FALSE(std::filesystem::exists(home / "out.txt"));
  EXPECT_EQ(SetupRows(), rows);
  EXPECT_THAT(Log(), HasSubstr("Verify," + GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, UnfoundField,
    testing::Values(
        Unfound{"a renamed dBASE column",
                [](const TempDir& home) {
                  // The copy gets a directory of its own, since the directory is what the setup
                  // takes for the database and the file for its table.
                  std::filesystem::create_directory(home / "dbf");
                  std::filesystem::copy_file(SamplesDir() / "dbase/people.dbf",
                                             home / "dbf/PEOPLE.DBF",
                                             std::filesystem::copy_options::overwrite_existing);
                  return DatabaseTable(home / "dbf", "PEOPLE.DBF", "DBASE III;");
                },
                {{"NAME", kText, 16}, {"BORN", kDate, 8}},
                "Table:PEOPLE,Field:[BORN],Not found"},
        Unfound{"a worksheet whose names row has moved down",
                [](const TempDir& home) {
                  // The title "People" stands in the first row, where the names are looked for,
                  // and NAME and ZIP have slipped to the second. Gnumeric's ssconvert makes the
                  // worksheet from the text.
                  OutputOf({"ssconvert", home.Write("in.csv", "People\nNAME,ZIP\nAnn,02110\n"),
                            home / "in.xls"});
                  return DatabaseTable(home.path(), "in.xls", "EXT;EXCEL");
                },
                {{"NAME", kText, 10}, {"ZIP", kText, 10}},
                "Table:in,Field:[NAME],Not found"},
        Unfound{"TEXT.INI with a gap in its column numbers",
                [](const TempDir& home) {
                  // Col3 is missing. C is named under Col4, behind the gap, and still counts as
                  // not found, while A and B come before it.
                  return TextWithColumns(home,
                                         "Col1=\"A\" Char Width 5\r\nCol2=\"B\" Char Width 5\r\n"
                                         "Col4=\"C\" Char Width 5\r\n");
                },
                {{"A", kText, 5}, {"B", kText, 5}, {"C", kText, 5}},
                "Table:in,Field:[C],Not found"},
        Unfound{"TEXT.INI with an unterminated quote",
                [](const TempDir& home) {
                  // The quote before B is never closed, so it is B that the log must name, and not
                  // the intact C behind it.
                  return TextWithColumns(home,
                                         "Col1=\"A\" Char Width 5\r\nCol2=\"B Char Width 5\r\n"
                                         "Col3=\"C\" Char Width 5\r\n");
                },
                {{"A", kText, 5}, {"B", kText, 5}, {"C", kText, 5}},
                "Table:in,Field:[B],Not found"}));

// A text source whose file was replaced by one with other columns, named in its first line. Its
// TEXT.INI section was written from the setup's own rows, so only the names line can tell.
TEST_F(ChangedTables, ATextFileWhoseNamesLineDiffersIsNotRead) {
  SetupBuilder setup = NewSetup("TEXT", "E");
  const std::vector<db::FieldDef> fields = {{"Name", kText, 12}, {"Zip", kText, 5}};
  const TableRow source = setup.AddSource(TextTable(home / "in.txt"), fields);
  const TableRow destination = setup.AddDestination(TextTable(home / "out.txt"), fields);
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "O");

  // Both names are still there and only their places have changed. The names must therefore be
  // compared column by column; looking for each one anywhere in the line would find nothing wrong
  // and swap the values.
  home.Write("in.txt", "Zip,Name\r\n02110,Ann\r\n");
  EXPECT_THAT(Run("TEXT"), Refused());
  EXPECT_FALSE(std::filesystem::exists(home / "out.txt"));
  EXPECT_THAT(Log(), AllOf(HasSubstr("Verify,Table:in,Field:[Name],The file's names line has "
                                     "Zip in its column 1"),
                           HasSubstr("Verify Failed")));

  // The order is right again. Other capitals, a blank after the comma and quotes around a name are
  // no difference, and the run goes through.
  home.Write("in.txt", "NAME, \"zip\"\r\nAnn,02110\r\n");
  const Finished finished = Run("TEXT");
  EXPECT_EQ(finished.status, 0) << finished.err;
  // The zip code keeps its leading zero, as the field is text in the setup.
  EXPECT_EQ(home.Read("out.txt"), "\"NAME\",\"ZIP\"\r\n\"Ann\",\"02110\"\r\n");
}

// Without a verification, the run learns of the lost field only when it opens the source.
TEST_F(ChangedTables, AnOverwriteKeepsItsDestinationWhenTheSourceHasLostAField) {
  Query("create table src (Id integer, Name varchar(12)); insert into src values (1, 'Ann');");
  const std::vector<db::FieldDef> fields = {{"Id", kLong, 4}, {"Name", kText, 12}};
  // Built without NewSetup, so that no verification is asked for.
  SetupBuilder setup(setup_library(), "OUT", "E");
  const TableRow source = setup.AddSource(DatabaseTable(home / "data.mdb", "src"), fields);
  const TableRow destination = setup.AddDestination(TextTable(home / "out.txt"), fields);
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "O");
  // The first run makes the file that the second might destroy. If it failed, the comparison below
  // would prove nothing.
  ASSERT_EQ(Run("OUT").status, 0) << Log();
  const std::string written = home.Read("out.txt");

  Query("alter table src drop column Name");
  EXPECT_THAT(Run("OUT"), Refused());
  EXPECT_EQ(home.Read("out.txt"), written);
  // The line has no "Verify" in it, unlike those of the tests above: here the opening of the
  // source found the loss.
  EXPECT_THAT(Log(), HasSubstr("EXCEPTION,RECORD 0,Table:src,Field:[Name],Not found in the table"));
}

// An export into a table that it keeps empties the table first, and fails when it writes.
TEST_F(ChangedTables, AnOverwriteKeepsATableThatHasLostAFieldItWrites) {
  // The row 7 is in dst and not in src, so it can only be there afterwards if the table was never
  // emptied.
  Query(
      "create table src (Id integer, Name varchar(12)); insert into src values (1, 'Ann');"
      "create table dst (Id integer, Other varchar(12)); insert into dst values (7, 'kept');");
  const std::vector<db::FieldDef> fields = {{"Id", kLong, 4}, {"Name", kText, 12}};
  SetupBuilder setup(setup_library(), "OUT", "E");
  // Makes the export write into the table as it stands, which is what lets it lack the field Name.
  setup.ChangeHeader([](SetupRow& header) { header.existing_export_destn = true; });
  const TableRow source = setup.AddSource(DatabaseTable(home / "data.mdb", "src"), fields);
  const TableRow destination =
      setup.AddDestination(DatabaseTable(home / "data.mdb", "dst"), fields);
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "O");

  EXPECT_THAT(Run("OUT"), Refused());
  EXPECT_EQ(Query("select * from dst"), "7|kept\n");
  EXPECT_THAT(Log(), HasSubstr("EXCEPTION,RECORD 0,Table:dst,Field:[Name],Not found in the table"));
}

}  // namespace
}  // namespace qv::test
