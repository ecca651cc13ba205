/*
 * Tests the library file through its life: the rows it starts with, reads and writes, ids,
 * deletion, creation, recognition, repair and compaction. The last tests turn to the transfer
 * databases, which hand out an open connection again when the same one is asked for. Stored values
 * are often read with the sqlite3 command, so a check sees the file and not the library's own view
 * of it. Where a call talks to the user, the test queues the answers first and compares the
 * messages afterwards.
 */
#include "main/library/library.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "main/library/library_writes.h"
#include "main/library/schema.h"
#include "main/library/transfer_databases.h"
#include "platform/database/errors.h"
#include "platform/system/file.h"
#include "tests/support/command.h"
#include "tests/support/errors.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::ThrowsMessage;

// Adds a second reader of the library's file and a quick way to fill it to the common fixture.
struct LibraryTest : testing::Test, test::LibraryFixture {
  // Runs sqlite3 as a process of its own, so it sees only what has been committed. Columns come
  // back parted by "|", and each row ends in a line break, which the expected texts must include.
  std::string Sqlite(const std::string& statement) {
    return test::OutputOf({"sqlite3", library.gLibraryFile.text(), statement});
  }

  // Leaves rows in the header, table, field, relation and condition tables, so that a step that
  // misses one of them shows. The paths only fill the rows; no such files are made here.
  std::string AddSetup(const std::string& name) {
    test::SetupBuilder setup(library, name);
    const TableRow source = setup.AddSource(test::TextTable("/data/in.txt"), {{"A"}});
    const TableRow target = setup.AddDestination(test::DatabaseTable("/data/x.mdb", "T"), {{"A"}});
    setup.Relate(source, target, "A");
    setup.AddCondition(source, "A", "=", "x");
    return setup.id();
  }
};

// Every column of every driver row, as another reader sees them in a new library.
TEST_F(LibraryTest, ANewLibraryHoldsTheShippedDriverRows) {
  // quote() tells NULL from an empty text and a text from a number, which plain output would not.
  // The order by rowid makes the order of the rows part of the check.
  constexpr char kQuoted[] =
      "select quote(drivername), quote(driverconnect), quote(defaultmask), quote(UseDirForDB), "
      "quote(defaultdirectory), quote(Installed), quote(InfFilereq), quote(CompoundIndex), "
      "quote(indexmask), quote(tableextension), quote(datatypeconversion), quote(password) "
      "from qvDrivers order by rowid";
  EXPECT_EQ(Sqlite(kQuoted),
            R"('Quorvel Database'|NULL|'*.MDB'|0|NULL|-1|0|0|NULL|NULL|'SAME'|0
'ODBC'|'ODBC;'|'*.DSN'|0|NULL|-1|0|0|NULL|NULL|'SAME'|0
'Btrieve'|'BTRIEVE;'|'*.DDF'|0|NULL|0|0|0|NULL|NULL|'SAME'|0
'dBase III'|'DBASE III;'|'*.DBF'|-1|NULL|-1|-1|0|'*.NDX'|'DBF'|'[1] [2] [3] [4] [5] [6] [7] [8] [10] [11=0] [12]'|0
'dBase IV'|'DBASE IV;'|'*.DBF'|-1|NULL|-1|-1|-1|'*.MDX'|'DBF'|'[1] [2] [3] [4] [5] [6] [7] [8] [10] [11=0] [12]'|0
'FoxPro 2.5'|'FOXPRO 2.5;'|'*.DBF'|-1|NULL|-1|-1|-1|'*.CDX'|'DBF'|'[1] [2] [3] [4] [5] [6] [7] [8] [10] [11] [12]'|0
'Paradox 3.x'|'PARADOX 3.X;'|'*.DB'|-1|NULL|-1|0|0|NULL|'DB'|'[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
'Paradox 4.x'|'PARADOX 4.X;'|'*.DB'|-1|NULL|-1|0|0|NULL|'DB'|'[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11] [12]'|0
'Text File'|'EXT;TEXT'|'*.txt;*.dat;*.asc;*.csv'|-1|NULL|-1|0|0|NULL|'TXT'|'[1=7] [2=7] [3=7] [4] [5=7] [6=7] [7] [8] [10] [11=0] [12=10]'|0
'Excel v2.1-5.0'|'EXT;EXCEL'|'*.XLS'|-1|NULL|-1|0|0|NULL|'XLS'|'[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
'Lotus 123 v1.0-v2.x'|'EXT;LOTUS'|'*.WKS;*.WK1;*.WK2'|-1|NULL|-1|0|0|NULL|'WK1'|'[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
'Lotus 123 v3.0-v5.0'|'EXT;LOTUS3'|'*.WK3;*.WK4;*.WK5'|-1|NULL|-1|0|0|NULL|'WK1'|'[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
'Quattro PRO v1.0-v6.0'|'EXT;QUATTRO'|'*.WKQ;*.WQ?;*.WB?'|-1|NULL|-1|0|0|NULL|'WQ1'|'[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
'Symphony v1.x'|'EXT;SYMPHONY'|'*.WR?'|-1|NULL|-1|0|0|NULL|'WR1'|'[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]'|0
)");
}

TEST_F(LibraryTest, ANewLibraryHoldsTheShippedDataTypeRows) {
  // With quote() the text '0' in field_size stays apart from the number 0 in field_sizenum. The
  // worksheet drivers have no lists of their own here; they share the one under 'WORKSHEETS'.
  constexpr char kQuoted[] =
      "select quote(driver_name), quote(data_typename), quote(Rec_type), quote(data_type), "
      "quote(field_size), quote(field_sizename), quote(field_sizenum) from qvDataTypes "
      "order by rowid";
  EXPECT_EQ(Sqlite(kQuoted), R"('QUORVEL DATABASE'|'Text'|'D'|10|NULL|NULL|0
'QUORVEL DATABASE'|'Memo'|'D'|12|'0'|'-'|0
'QUORVEL DATABASE'|'Memo'|'S'|12|'0'|'-'|0
'QUORVEL DATABASE'|'Number'|'D'|7|'8'|'Double'|8
'QUORVEL DATABASE'|'Number'|'S'|7|'8'|'Double'|8
'QUORVEL DATABASE'|'Number'|'S'|2|'1'|'Byte'|1
'QUORVEL DATABASE'|'Number'|'S'|3|'2'|'Integer'|2
'QUORVEL DATABASE'|'Number'|'S'|4|'4'|'Long Integer'|4
'QUORVEL DATABASE'|'Number'|'S'|6|'4'|'Single'|4
'QUORVEL DATABASE'|'Date/Time'|'D'|8|'8'|'8'|8
'QUORVEL DATABASE'|'Date/Time'|'S'|8|'8'|'8'|8
'QUORVEL DATABASE'|'Currency'|'D'|5|'8'|'8'|8
'QUORVEL DATABASE'|'Currency'|'S'|5|'8'|'8'|8
'QUORVEL DATABASE'|'Counter'|'D'|16|'4'|'4'|4
'QUORVEL DATABASE'|'Counter'|'S'|16|'4'|'4'|4
'QUORVEL DATABASE'|'Yes/No'|'D'|1|'1'|'1'|1
'QUORVEL DATABASE'|'Yes/No'|'S'|1|'1'|'1'|1
'QUORVEL DATABASE'|'OLE Object'|'D'|11|'0'|'-'|0
'QUORVEL DATABASE'|'OLE Object'|'S'|11|'0'|'-'|0
'ODBC'|'Text'|'D'|10|NULL|NULL|0
'ODBC'|'Memo'|'D'|12|'0'|'-'|0
'ODBC'|'Memo'|'S'|12|'0'|'-'|0
'ODBC'|'Number'|'D'|7|'8'|'Double'|8
'ODBC'|'Number'|'S'|7|'8'|'Double'|8
'ODBC'|'Number'|'S'|2|'1'|'Byte'|1
'ODBC'|'Number'|'S'|3|'2'|'Integer'|2
'ODBC'|'Number'|'S'|4|'4'|'Long Integer'|4
'ODBC'|'Number'|'S'|6|'4'|'Single'|4
'ODBC'|'Date/Time'|'D'|8|'8'|'8'|8
'ODBC'|'Date/Time'|'S'|8|'8'|'8'|8
'ODBC'|'Currency'|'D'|5|'8'|'8'|8
'ODBC'|'Currency'|'S'|5|'8'|'8'|8
'ODBC'|'Yes/No'|'D'|1|'1'|'1'|1
'ODBC'|'Yes/No'|'S'|1|'1'|'1'|1
'ODBC'|'OLE Object'|'D'|11|'0'|'-'|0
'ODBC'|'OLE Object'|'S'|11|'0'|'-'|0
'BTRIEVE'|'Text'|'D'|10|NULL|NULL|0
'BTRIEVE'|'Memo'|'D'|12|'0'|'-'|0
'BTRIEVE'|'Memo'|'S'|12|'0'|'-'|0
'BTRIEVE'|'Number'|'D'|7|'8'|'Double'|8
'BTRIEVE'|'Number'|'S'|7|'8'|'Double'|8
'BTRIEVE'|'Number'|'S'|2|'1'|'Byte'|1
'BTRIEVE'|'Number'|'S'|3|'2'|'Integer'|2
'BTRIEVE'|'Number'|'S'|4|'4'|'Long Integer'|4
'BTRIEVE'|'Number'|'S'|6|'4'|'Single'|4
'BTRIEVE'|'Date/Time'|'D'|8|'8'|'8'|8
'BTRIEVE'|'Date/Time'|'S'|8|'8'|'8'|8
'BTRIEVE'|'Currency'|'D'|5|'8'|'8'|8
'BTRIEVE'|'Currency'|'S'|5|'8'|'8'|8
'BTRIEVE'|'Yes/No'|'D'|1|'1'|'1'|1
'BTRIEVE'|'Yes/No'|'S'|1|'1'|'1'|1
'BTRIEVE'|'OLE Object'|'D'|11|'0'|'-'|0
'BTRIEVE'|'OLE Object'|'S'|11|'0'|'-'|0
'DBASE III'|'Character'|'D'|10|NULL|NULL|0
'DBASE III'|'Numeric'|'D'|7|'8'|'Double'|8
'DBASE III'|'Numeric'|'S'|7|'8'|'Double'|8
'DBASE III'|'Numeric'|'S'|2|'1'|'Byte'|1
'DBASE III'|'Numeric'|'S'|3|'2'|'Integer'|2
'DBASE III'|'Numeric'|'S'|4|'4'|'Long Integer'|4
'DBASE III'|'Numeric'|'S'|6|'4'|'Single'|4
'DBASE III'|'Numeric'|'S'|5|'8'|'Currency'|8
'DBASE III'|'Date'|'D'|8|'8'|'8'|8
'DBASE III'|'Date'|'S'|8|'8'|'8'|8
'DBASE III'|'Logical'|'D'|1|'1'|'1'|1
'DBASE III'|'Logical'|'S'|1|'1'|'1'|1
'DBASE III'|'Memo'|'D'|12|'0'|'-'|0
'DBASE III'|'Memo'|'S'|12|'0'|'-'|0
'DBASE IV'|'Character'|'D'|10|NULL|NULL|0
'DBASE IV'|'Numeric'|'D'|7|'8'|'Double'|8
'DBASE IV'|'Numeric'|'S'|7|'8'|'Double'|8
'DBASE IV'|'Numeric'|'S'|2|'1'|'Byte'|1
'DBASE IV'|'Numeric'|'S'|3|'2'|'Integer'|2
'DBASE IV'|'Numeric'|'S'|4|'4'|'Long Integer'|4
'DBASE IV'|'Numeric'|'S'|6|'4'|'Single'|4
'DBASE IV'|'Numeric'|'S'|5|'8'|'Currency'|8
'DBASE IV'|'Date'|'D'|8|'8'|'8'|8
'DBASE IV'|'Date'|'S'|8|'8'|'8'|8
'DBASE IV'|'Logical'|'D'|1|'1'|'1'|1
'DBASE IV'|'Logical'|'S'|1|'1'|'1'|1
'DBASE IV'|'Memo'|'D'|12|'0'|'-'|0
'DBASE IV'|'Memo'|'S'|12|'0'|'-'|0
'FOXPRO 2.5'|'Character'|'D'|10|NULL|NULL|0
'FOXPRO 2.5'|'Numeric'|'D'|7|'8'|'Double'|8
'FOXPRO 2.5'|'Numeric'|'S'|7|'8'|'Double'|8
'FOXPRO 2.5'|'Numeric'|'S'|2|'1'|'Byte'|1
'FOXPRO 2.5'|'Numeric'|'S'|3|'2'|'Integer'|2
'FOXPRO 2.5'|'Numeric'|'S'|4|'4'|'Long Integer'|4
'FOXPRO 2.5'|'Numeric'|'S'|6|'4'|'Single'|4
'FOXPRO 2.5'|'Numeric'|'S'|5|'8'|'Currency'|8
'FOXPRO 2.5'|'Date'|'D'|8|'8'|'8'|8
'FOXPRO 2.5'|'Date'|'S'|8|'8'|'8'|8
'FOXPRO 2.5'|'Logical'|'D'|1|'1'|'1'|1
'FOXPRO 2.5'|'Logical'|'S'|1|'1'|'1'|1
'FOXPRO 2.5'|'Memo'|'D'|12|'0'|'-'|0
'FOXPRO 2.5'|'Memo'|'S'|12|'0'|'-'|0
'FOXPRO 2.5'|'General'|'D'|11|'0'|'-'|0
'FOXPRO 2.5'|'General'|'S'|11|'0'|'-'|0
'PARADOX 3.X'|'Alphanumeric'|'D'|10|NULL|NULL|0
'PARADOX 3.X'|'Number'|'D'|7|'8'|'Double'|8
'PARADOX 3.X'|'Number'|'S'|7|'8'|'Double'|8
'PARADOX 3.X'|'Short Number'|'D'|3|'2'|'Integer'|2
'PARADOX 3.X'|'Short Number'|'S'|3|'2'|'Integer'|2
'PARADOX 3.X'|'Currency'|'D'|5|'8'|'8'|8
'PARADOX 3.X'|'Currency'|'S'|5|'8'|'8'|8
'PARADOX 3.X'|'Date'|'D'|8|'8'|'8'|8
'PARADOX 3.X'|'Date'|'S'|8|'8'|'8'|8
'PARADOX 4.X'|'Alphanumeric'|'D'|10|NULL|NULL|0
'PARADOX 4.X'|'Number'|'D'|7|'8'|'Double'|8
'PARADOX 4.X'|'Number'|'S'|7|'8'|'Double'|8
'PARADOX 4.X'|'Short Number'|'D'|3|'2'|'Integer'|2
'PARADOX 4.X'|'Short Number'|'S'|3|'2'|'Integer'|2
'PARADOX 4.X'|'Currency'|'D'|5|'8'|'8'|8
'PARADOX 4.X'|'Currency'|'S'|5|'8'|'8'|8
'PARADOX 4.X'|'Date'|'D'|8|'8'|'8'|8
'PARADOX 4.X'|'Date'|'S'|8|'8'|'8'|8
'PARADOX 4.X'|'Memo'|'D'|12|'0'|'-'|0
'PARADOX 4.X'|'Memo'|'S'|12|'0'|'-'|0
'PARADOX 4.X'|'OLE Object'|'D'|11|'0'|'-'|0
'PARADOX 4.X'|'OLE Object'|'S'|11|'0'|'-'|0
'TEXT FILE'|'Text'|'D'|10|NULL|NULL|0
'TEXT FILE'|'Numeric'|'D'|7|NULL|NULL|0
'TEXT FILE'|'Date'|'D'|8|NULL|NULL|0
'WORKSHEETS'|'Text'|'D'|10|NULL|NULL|0
'WORKSHEETS'|'Numeric'|'D'|7|'8'|'Double'|8
'WORKSHEETS'|'Numeric'|'S'|7|'8'|'Double'|8
'WORKSHEETS'|'Date'|'D'|8|'8'|'8'|8
'WORKSHEETS'|'Date'|'S'|8|'8'|'8'|8
)");
}

TEST_F(LibraryTest, EveryShippedDriverNamesEachTypeThatItsConversionGives) {
  for (const DriverRow& driver : library.tblDrivers.All()) {
    if (driver.driver_connect == "EXT;TEXT") continue;  // any number is "Numeric" there
    const std::string& rule = driver.data_type_conversion;
    // The text driver has been passed over above, so a connect string that starts with "EXT;"
    // means a worksheet here.
    const bool is_worksheet = driver.driver_connect.starts_with("EXT;");
    for (const int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}) {
      // A type can come out of a rule if it stands alone or behind a "=". "[1=3] [2=3] [3]" gives
      // 3, so 3 is looked up while 1 and 2 are skipped. "SAME" changes nothing, so each type in
      // the list has to be there.
      if (rule != "SAME" && !qv::Contains(rule, fmt::format("[{}]", type)) &&
          !qv::Contains(rule, fmt::format("={}]", type))) {
        continue;
      }
      // The types are stored under names in capitals, such as 'DBASE III', while the driver row
      // says "dBase III"; the search has to ignore case.
      EXPECT_TRUE(library.tblDataTypes.Find(
          {{&DataTypeRow::driver_name, is_worksheet ? "WORKSHEETS" : driver.driver_name},
           {&DataTypeRow::data_type, type}}))
          << driver.driver_name << " " << type;
    }
  }
  // Btrieve is the one shipped row with Installed 0. It is in the table but must not be among the
  // loaded drivers.
  EXPECT_THAT(library.gDrivers, Not(Contains(Field(&DriverRow::driver_name, "Btrieve"))));
  // The driver is found by the start of the connect string, whatever its case and whatever items
  // follow.
  EXPECT_EQ(library.DriverFor("odbc;DSN=X")->driver_name, "ODBC");
  // An empty connect string finds the driver whose driverconnect is NULL.
  EXPECT_EQ(library.DriverFor("")->driver_name, "Quorvel Database");
}

TEST_F(LibraryTest, SharesItsRowsWithAPlainSqliteClient) {
  // The row is written as a foreign program might: true is 1 and not -1, and most columns are left
  // out.
  Sqlite("insert into qvSetupHeader (setupid, SetupName, ReadOnly) values ('1', 'Été', 1)");
  // The search must find "Été" by "ÉTÉ", and columns that the insert left out must match false and
  // the empty text.
  SetupRow setup = library.tblSetupHeader.Get(
      {{&SetupRow::setup_name, "ÉTÉ"}, {&SetupRow::unsaved, false}, {&SetupRow::version, ""}});
  EXPECT_TRUE(setup.read_only);

  setup.unsaved = true;
  Writable(library).tblSetupHeader.Save(setup);
  // The library writes true as -1. FromRow was not touched, and saving the row must leave it NULL
  // rather than turn it into 0 or an empty text.
  EXPECT_EQ(Sqlite("select Unsaved, FromRow is null from qvSetupHeader"), "-1|1\n");
  // Setup "1" was inserted past the library's counter, and the next id must still not repeat it.
  EXPECT_EQ(library.NewSetupId(), "2");
}

TEST_F(LibraryTest, AChangeIsAllOrNothing) {
  AddSetup("A");
  AddSetup("B");
  const auto rename_all = [](SetupRow& setup) { setup.setup_name = "Same"; };
  // Setup names are unique, so giving both the same name fails at the second row. The first one's
  // new name must be undone with it, as the query below shows.
  EXPECT_ERROR(Writable(library).tblSetupHeader.Change({}, rename_all), db::kDuplicateKey);
  EXPECT_EQ(Sqlite("select SetupName from qvSetupHeader order by 1"), "A\nB\n");
  // SQLite itself does not hold a text to a declared length, so this refusal has to come from the
  // database layer above it.
  EXPECT_ERROR(Writable(library).tblState.Add({"ABC", "Too long"}), db::kFieldTooSmall);
}

TEST_F(LibraryTest, IdsAreStoredAndNeverIssuedTwice) {
  // With the row of counters gone, issuing an id must make it anew and begin at 1.
  Sqlite("delete from qvParameters");
  EXPECT_EQ(library.NewSetupId(), "1");
  EXPECT_EQ(library.NewTableId(), "1");
  EXPECT_EQ(library.NewTableId(), "2");
  // Setup and table ids are counted apart, and each counter holds the last id that was issued.
  EXPECT_EQ(Sqlite("select SETUPID, tableid from qvParameters"), "1|2\n");
}

TEST_F(LibraryTest, DeletingASetupLeavesTheOthers) {
  const std::string doomed = AddSetup("A");
  const std::string kept = AddSetup("B");
  // AddSetup() makes no replacement, so one is added for the deletion to find.
  Writable(library).tblReplacements.Add({doomed, library.NewReplaceId()});
  Writable(library).tblDictTableExtras.Add({"7"});

  library.SetupDeleteRows(doomed);
  // "union" drops duplicates, so a single line with the kept id proves two things at once: the
  // seven tables have no row of the deleted setup left, and the other setup is still there.
  EXPECT_EQ(
      Sqlite("select setupid from qvSetupHeader union select setupid from qvTables "
             "union select setupid from qvSourceDetail union select setupid from qvDestnDetail "
             "union select setupid from qvRelationships union select setupid from qvConditions "
             "union select setupid from qvReplacements"),
      kept + "\n");
  // The extras belong to the dictionary and not to a setup like "A", so this deletion leaves them.
  // They go when the dictionary's own id is deleted.
  EXPECT_EQ(library.tblDictTableExtras.All().size(), 1);
  library.SetupDeleteRows(kDictionaryId);
  EXPECT_THAT(library.tblDictTableExtras.All(), IsEmpty());
}

TEST_F(LibraryTest, ANewLibraryTakesListsAndCountersButNoSetups) {
  AddSetup("A");
  Writable(library).tblPrefix.Add({"Herr"});
  // The new file takes after the open library, so the added prefix must come along while the
  // tables of setup "A" must not.
  CreateLibraryLike(services.engine, *LibraryWrites::Database(library), home / "new.mdb", "");
  // "NEW.MDB" has to be recognised as the existing new.mdb although Linux tells the two names
  // apart; otherwise a second library would appear beside the first.
  EXPECT_ERROR(CreateLibrary(services.engine, home / "NEW.MDB", ""), db::kDatabaseExists);

  library.Open(home / "new.mdb");
  EXPECT_THAT(library.tblTables.All(), IsEmpty());
  EXPECT_TRUE(library.tblPrefix.Find({{&WordRow::word, "Herr"}}));
  // The old library has used id 1. The counter comes along, so the new one goes on with 2 although
  // it holds no setup.
  EXPECT_EQ(library.NewSetupId(), "2");
}

// A draft is named for the process that builds it.
TEST_F(LibraryTest, ANewLibraryRemovesTheDraftsThatKilledBuildersLeft) {
  // The child ends at once, which yields a process id that was real and is no longer in use.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // Until it has been waited for, an ended child still exists as a zombie, and its draft would
  // seem to have a living builder.
  waitpid(gone, nullptr, 0);
  const std::string dead = fmt::format("new.mdb.{}.new", gone);
  // The parent of the test is still running, so a draft with its id may be in the making and must
  // stay.
  const std::string living = fmt::format("new.mdb.{}.new", getppid());
  // The "-wal" file is SQLite's companion to a draft and must go with it. In "new.mdb.x.new" the
  // middle part is no process id, so that file is left alone.
  for (const std::string& name : {dead, dead + "-wal", living, std::string("new.mdb.x.new")}) {
    home.Write(name, "a draft");
  }
  CreateLibrary(services.engine, home / "new.mdb", "");
  for (const std::string& name : {dead, dead + "-wal"}) EXPECT_FALSE(IsFile(home / name)) << name;
  for (const std::string& name : {living, std::string("new.mdb.x.new")}) {
    EXPECT_TRUE(IsFile(home / name)) << name;
  }
}

TEST_F(LibraryTest, TellsALibraryFromOtherFiles) {
  services.engine.CreateDatabase(home / "empty.mdb");
  EXPECT_TRUE(IsLibrary(services.engine, library.gLibraryFile));
  // The three cases differ: a sound database without the library's tables, a file that does not
  // exist and a file that is no database. Each must give false and not an error.
  for (const std::string& file : {home / "empty.mdb", home / "none", home.Write("text", "hello")}) {
    EXPECT_FALSE(IsLibrary(services.engine, file)) << file;
  }
}

// A library that cannot be read now is still one: the caller hears why, and does not tell the user
// that the file is not a library.
TEST_F(LibraryTest, ALibraryThatAnotherProgramHoldsIsNoOtherFile) {
  const Path held = home / "held.mdb";
  CreateLibrary(services.engine, held, "");
  // In exclusive locking mode the holder keeps its lock on the file, so others cannot even read
  // the schema.
  test::HeldDatabase holder(held.text(), "pragma locking_mode = exclusive;");
  ASSERT_TRUE(holder.Holds()) << holder.Why();
  EXPECT_THAT([&] { IsLibrary(services.engine, held); },
              ThrowsMessage<Error>(HasSubstr("exclusively by another user")));
  holder.Release();
  // The same file is recognised once the lock is gone, so the error came from the lock and not
  // from the contents.
  EXPECT_TRUE(IsLibrary(services.engine, held));
}

TEST_F(LibraryTest, RepairAndCompactionKeepTheSetups) {
  const std::string id = AddSetup("A");
  // No answer is queued yet, so the question is not agreed to and the repair does not run.
  EXPECT_FALSE(library.RepairLibrary("Sure?"));
  user.answers = {Answer::kYes};
  EXPECT_TRUE(library.RepairLibrary("Sure?"));
  // Each call asks its question, hence "Sure?" twice, but only the second one goes on to repair.
  EXPECT_THAT(user.shown, ElementsAre("Sure?", "Sure?", "Repair complete."));
  library.Compact();
  // Both tables of the setup have to outlast the repair and the compaction after it.
  EXPECT_EQ(library.TablesOf(id).size(), 2);
}

TEST_F(LibraryTest, ALibraryThatAnotherProgramHasOpenIsNotCompacted) {
  // An engine of its own stands for another program, since it shares no connection with the
  // library's engine.
  db::Engine other_program;
  const auto held = other_program.OpenDatabase({library.gLibraryFile.text()});
  EXPECT_THROW(library.Compact(), Error);
  AddSetup("A");
  // The setup is written by the library and counted through the other connection. Both must still
  // be on the same file, which would not hold if compaction had put a new file in its place.
  EXPECT_EQ(held->OpenTable("qvSetupHeader")->RecordCount(), 1);
}

// Some of the library's own tables are named on a damaged page of the file's schema alone.
TEST_F(LibraryTest, ARepairThatLosesTablesMakesThemAgainAndKeepsWhatItSaved) {
  AddSetup("A");
  // Closing comes first, so that the bytes read next are the complete file and no open connection
  // works on it while it is changed.
  library.CloseSystemFiles();
  std::string bytes = ReadFile(library.gLibraryFile);
  const size_t page_size = 4096;
  // Whole-number division rounds the position down to the start of its page: a position of 9000
  // would give 9000 / 4096 * 4096 = 8192.
  const size_t page = bytes.find(R"(CREATE TABLE "qvDrivers")") / page_size * page_size;
  // Overwrites exactly one page with zeros and keeps the length, so the pages behind it stay where
  // SQLite expects them.
  bytes.replace(page, page_size, page_size, '\0');
  home.Write("default.mdb", bytes);

  user.answers = {Answer::kYes};
  ASSERT_TRUE(library.RepairLibrary("Sure?"));
  EXPECT_THAT(user.shown.back(), AllOf(HasSubstr("made again: "), HasSubstr("qvDrivers"),
                                       HasSubstr("kept in the library's tables lost_and_found_")));
  // Which definitions shared the damaged page depends on the layout of the file, so the test asks
  // for the whole schema and not for qvDrivers alone.
  for (const db::TableDef& table : schema::AllTables()) {
    EXPECT_TRUE(LibraryWrites::Database(library)->HasTable(table.name)) << table.name;
  }
  EXPECT_EQ(Sqlite("select SetupName from qvSetupHeader"), "A\n");
  // The rows loaded earlier would hide an empty table. Loading them again shows that the table
  // made anew has its shipped rows.
  library.LoadDrivers();
  EXPECT_EQ(library.DriverFor("")->driver_name, "Quorvel Database");
  EXPECT_EQ(library.Parameters().alias_for_setup, "Setup");
}

TEST_F(LibraryTest, ARepairThatFailsLeavesTheFile) {
  library.CloseSystemFiles();
  // The library is pointed at a file that is no database, so that the repair has nothing to work
  // with.
  library.gLibraryFile = home.Write("letter.mdb", "Dear Sir");
  // An empty question is not asked: no answer is queued, yet the repair is tried, and its failure
  // is the one message shown.
  EXPECT_FALSE(library.RepairLibrary(""));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("run repair again.")));
  EXPECT_EQ(home.Read("letter.mdb"), "Dear Sir");
}

TEST_F(LibraryTest, ATransferDatabaseIsOpenedOnceOrItsFailureShown) {
  TransferDatabases databases(services);
  services.engine.CreateDatabase(home / "data.mdb");
  const auto database = databases.OpenDatabase(home / "data.mdb", "");
  ASSERT_NE(database, nullptr);
  // The path in capitals must give the very same object, not a second connection to the file.
  EXPECT_EQ(databases.OpenDatabase(Upper(home / "data.mdb"), ""), database);

  // Nothing is opened for a folder of text files, and as the list of messages below shows, that is
  // not reported as an error.
  EXPECT_EQ(databases.OpenDatabase(home.path(), "EXT;TEXT"), nullptr);
  EXPECT_EQ(databases.OpenDatabase(home / "none", "", TransferDatabases::Messages::kQuiet),
            nullptr);
  // Of the four calls that give null, only this one and the next put a message before the user.
  EXPECT_EQ(databases.OpenDatabase("", ""), nullptr);
  EXPECT_EQ(databases.OpenDatabase("nowhere", "ODBC;DSN=nowhere;PWD=secret"), nullptr);
  // The message about the server names its source but must leave out the password from the connect
  // string.
  EXPECT_THAT(user.shown, ElementsAre("Error: Database not specified.",
                                      AllOf(HasSubstr("DSN=nowhere"), Not(HasSubstr("secret")))));
}

// A configured source is known by the whole of each item, so SALES is not SALES2.
TEST_F(LibraryTest, AServerConnectionIsReusedForTheSameItemsOnly) {
  std::string settings;
  // Each source is a small SQLite file whose single row holds the source's name, so a query tells
  // which of the two was really reached.
  for (const char* source : {"SALES", "SALES2"}) {
    const std::string file = home / (std::string(source) + ".db");
    test::OutputOf(
        {"sqlite3", file, fmt::format("create table t (n); insert into t values ('{}')", source)});
    settings += fmt::format("[{}]\nDriver=SQLite3\nDatabase={}\n", source, file);
  }
  // The ODBC driver manager takes its list of sources from the file that ODBCINI names. The
  // variable is removed at the end, so that later tests do not see these sources.
  setenv("ODBCINI", home.Write("odbc.ini", settings).c_str(), 1);
  TransferDatabases databases(services);
  // SALES2 is opened first on purpose. A plain text search for "DSN=SALES" would find it among the
  // open connections and hand it out for SALES.
  const auto sales2 = databases.OpenDatabase("SALES", "ODBC;DSN=SALES2;UID=me");
  const auto sales = databases.OpenDatabase("SALES", "ODBC;DSN=SALES");
  ASSERT_NE(sales, nullptr);
  EXPECT_NE(sales, sales2);
  EXPECT_EQ(sales->OpenTable("T")->Get(0), Value("SALES"));
  // Case does not count, and neither does the UID that the open connection has and this request
  // lacks.
  EXPECT_EQ(databases.OpenDatabase("sales", "odbc;dsn=sales2"), sales2);
  // A UID that was not given before must not lead to SALES2 either, the one connection that was
  // opened with it; the row proves that it is SALES.
  EXPECT_EQ(databases.OpenDatabase("SALES", "ODBC;DSN=SALES;UID=me")->OpenTable("T")->Get(0),
            Value("SALES"));
  // Within braces a ";" belongs to the value: these passwords differ.
  const auto first = databases.OpenDatabase("SALES", "ODBC;DSN=SALES;PWD={a;DBQ=1}");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(databases.OpenDatabase("SALES", "ODBC;DSN=SALES;PWD={a;DBQ=2}"), first);
  // This DBQ stands outside the braces and is an item of its own. The password is the same as
  // before, and the added item does not prevent the reuse.
  EXPECT_EQ(databases.OpenDatabase("SALES", "ODBC;DSN=SALES;PWD={a;DBQ=1};DBQ=x"), first);
  unsetenv("ODBCINI");
}

}  // namespace
}  // namespace qv
