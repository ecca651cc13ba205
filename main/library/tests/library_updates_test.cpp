/*
 * Checks LibraryUpdates on library files made afresh for each test. The fixture builds a current
 * library with one setup, from a text file to a database; a test then makes it old, damages it or
 * changes single rows, queues the user's answers in user.answers, runs the update and compares
 * what is left. Contents are compared as rows, as the text that sqlite3 dumps or as raw bytes, and
 * the library is closed before the bytes of its file are read or replaced.
 */
#include "main/library/library_updates.h"

#include <gmock/gmock.h>

#include <csignal>

#include "main/common/ini.h"
#include "main/library/library_writes.h"
#include "main/library/schema.h"
#include "platform/system/file.h"
#include "tests/support/command.h"
#include "tests/support/forked.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/oldest_library.h"
#include "tests/support/main/setup_builder.h"

namespace qv {
namespace {

using enum db::FieldType;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Turns a definition into a set of strings, so that two tables compare equal whatever the order of
// their fields and indexes. Field names go in as capitals and so may differ in case; types, sizes,
// index names and the unique flag may not.
std::set<std::string> Shape(const db::TableDef& def) {
  std::set<std::string> shape;
  for (const db::FieldDef& field : def.fields) {
    shape.insert(fmt::format("{} {} {}", Upper(field.name), int(field.type), field.size));
  }
  for (const db::IndexDef& index : def.indexes) {
    shape.insert(fmt::format("{} {}", index.name, index.unique));
  }
  return shape;
}

// Starts each test with a current library of the newer driver generation. The row kept in text
// gives the tests the ids by which they find the setup and its source table again after an
// upgrade.
struct LibraryUpdatesTest : testing::Test, test::LibraryFixture {
  LibraryUpdatesTest() {
    // Comes before the library is made; the 200 in the name is what SwitchDriverGeneration looks
    // for, so an update finds nothing to switch.
    NameDrivers("XBS200.DLL");
    MakeDirectories(home / "v1.0");
    CreateLibrary(services.engine, file, "");
    library.Open(file);

    test::SetupBuilder setup(library, "Old", "E");
    text = setup.AddSource(test::TextTable(home / "in.txt"),
                           {{"Note", kMemo}, {"Sum", kDouble, 8}, {"Day", kDate, 8}});
    setup.Relate(text, setup.AddDestination(test::DatabaseTable("/x.mdb", "T"), {{"Note"}}), "O");
  }

  void NameDrivers(std::string_view entry) {
    WriteINI("Installable ISAMs", "dBase IV", entry, services.settings.gIniFile);
  }
  std::string Dump(const std::string& name) { return test::OutputOf({"sqlite3", name, ".dump"}); }
  bool HasDriver(std::string_view name) {
    return library.tblDrivers.Find({{&DriverRow::driver_name, name}}).has_value();
  }

  const std::string file = home / "v1.0/setups.mdb";
  TableRow text;
};

TEST_F(LibraryUpdatesTest, ACurrentLibraryIsNotTouched) {
  library.CloseSystemFiles();
  // Raw bytes are stricter than a dump: a write that left the rows as they were but changed the
  // file would still be noticed.
  const std::string before = ReadFile(file);
  EXPECT_TRUE(LibraryUpdates(library));
  library.CloseSystemFiles();
  EXPECT_TRUE(ReadFile(file) == before);
  EXPECT_THAT(user.shown, IsEmpty());
}

TEST_F(LibraryUpdatesTest, TheOldestLibraryBecomesCurrent) {
  test::MakeOldest(library);
  // Describes in.txt, the setup's source, as tab delimited; the upgraded table row is expected to
  // carry that format below.
  home.Write("schema.ini", "[in.txt]\nFormat=TabDelimited\n");
  const std::string before = Dump(file);
  user.answers = {Answer::kYes};

  ASSERT_TRUE(LibraryUpdates(library)) << user.shown.back();

  // ElementsAre with one matcher also demands that nothing else was shown.
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("setups.mdb will be backed up to setups.OLD.")));
  EXPECT_TRUE(Dump(home / "v1.0/setups.OLD") == before);
  for (const db::TableDef& def : schema::AllTables()) {
    EXPECT_EQ(Shape(LibraryWrites::Database(library)->Describe(def.name)), Shape(def)) << def.name;
  }
  EXPECT_EQ(library.Parameters().version, kProgramVersion);
  // The drivers held in memory have to agree with the table after the upgrade has added and
  // renamed rows.
  EXPECT_EQ(library.gDrivers.size(), library.tblDrivers.All().size());
  for (const char* name : {"Btrieve", "Paradox 4.x", "Excel v2.1-5.0", "Symphony v1.x"}) {
    EXPECT_TRUE(HasDriver(name)) << name;
  }
  EXPECT_EQ(library.DriverFor("EXT;TEXT")->default_mask, "*.txt;*.dat;*.asc;*.csv;*.");

  EXPECT_TRUE(library.FindSetup(text.setup_id)->existing_export_destn);
  text = library.FindTable(text.table_id).value();
  // Three columns are checked as one string: the connect string EXT;TEXT, a quotation mark as
  // surround_char, and TAB DELIMITED as ascii_format.
  EXPECT_EQ(text.database_connect + text.surround_char + text.ascii_format,
            "EXT;TEXT\"TAB DELIMITED");
  std::vector<int> sizes;
  for (const FieldRow& field : library.FieldsOf(text)) {
    if (field.include) sizes.push_back(field.field_size);
  }
  // Sum and Day were added with a size of 8 each, so 13 and 10 show that the upgrade gave the text
  // fields new sizes.
  EXPECT_THAT(sizes, ElementsAre(64000, 13, 10));

  const std::string current = Dump(file);
  // A second run on the upgraded library must find nothing left to do.
  EXPECT_TRUE(LibraryUpdates(library));
  EXPECT_TRUE(Dump(file) == current);
}

TEST_F(LibraryUpdatesTest, NoValueIsShortened) {
  test::MakeOldest(library);
  // Widened to 200 so that the 150 characters fit before the upgrade; the upgrade, which rebuilds
  // tables, must then bring all 150 across.
  db::AlterTable(*LibraryWrites::Database(library), "qvSourceDetail",
                 {{"field_name", "field_name", 200, kText}});
  const std::string expression(150, 'x');
  Writable(library).tblSourceDetail.Change({},
                                           [&](FieldRow& field) { field.field_name = expression; });
  user.answers = {Answer::kYes};
  ASSERT_TRUE(LibraryUpdates(library));
  EXPECT_EQ(library.tblSourceDetail.Get({}).field_name, expression);
}

TEST_F(LibraryUpdatesTest, DecliningChangesNothingAndEndsTheProgram) {
  test::MakeOldest(library);
  const std::string before = Dump(file);
  // No answer is queued here, which counts as declining. The refusal must come before any work, so
  // not even the backup exists afterwards.
  EXPECT_FALSE(LibraryUpdates(library));
  EXPECT_TRUE(user.program_ended);
  EXPECT_TRUE(Dump(file) == before);
  EXPECT_FALSE(IsFile(home / "v1.0/setups.OLD"));
}

// A page that nothing uses makes the file unsound to a check, yet every table reads as before; a
// folder where the repair makes its new file makes the repair fail.
TEST_F(LibraryUpdatesTest, ALibraryThatCouldNotBeRepairedIsNotUpgraded) {
  test::MakeOldest(library);
  library.CloseSystemFiles();
  std::string bytes = ReadFile(file);
  const uint32_t pages = bytes.size() / 4096 + 1;
  // SQLite keeps the number of pages in the four bytes from offset 28, highest byte first. A file
  // of 40960 bytes has 10 pages of 4096, so 11 is written as 0, 0, 0, 11 to cover the page added
  // below.
  for (int at = 0; at < 4; ++at) bytes[28 + at] = static_cast<char>(pages >> (24 - 8 * at));
  ReplaceFile(file, bytes + std::string(4096, '\0'));
  // Makes sure that the damage is of the intended kind, as the test would prove nothing on a sound
  // file.
  ASSERT_THAT(test::OutputOf({"sqlite3", file, "pragma integrity_check"}), HasSubstr("never used"));
  // The inner folder keeps the outer one from being removed as an empty directory.
  MakeDirectories(file + "-repaired/in-the-way");
  library.Open(file);

  user.answers = {Answer::kYes};
  EXPECT_FALSE(LibraryUpdates(library));
  EXPECT_THAT(user.shown.back(), HasSubstr("run repair again"));
  EXPECT_EQ(library.Parameters().version, "1.0");
}

TEST_F(LibraryUpdatesTest, AnUpgradeThatBreaksOffIsDoneInFullTheNextTime) {
  test::MakeOldest(library);
  // Two descriptions that differ in case only make a late step fail.
  home.Write("text.ini", "");
  // Needs a file system that tells case apart; elsewhere both writes would reach the same file and
  // the step would not fail.
  const std::string twin = home.Write("TEXT.INI", "");
  // One answer for each of the two runs.
  user.answers = {Answer::kYes, Answer::kYes};
  EXPECT_FALSE(LibraryUpdates(library));
  EXPECT_THAT(user.shown.back(), HasSubstr("Procedure: LibraryUpdates"));
  // The old version number has to survive the failure, since it marks the library as still to be
  // upgraded.
  EXPECT_EQ(library.Parameters().version, "1.0");

  std::filesystem::remove(twin);
  EXPECT_TRUE(LibraryUpdates(library));
  EXPECT_TRUE(library.FindSetup(text.setup_id)->existing_export_destn);
}

// The status line tells of every table that is about to be rebuilt, so that the upgrade is killed
// within each step that changes columns, and so after each of the others. Under the sanitizers,
// where each upgrade costs several times as much, within every third.
TEST_F(LibraryUpdatesTest, AnUpgradeKilledAnywhereGoesOnTheNextTimeWithNothingLost) {
#ifdef __SANITIZE_ADDRESS__
  // Kills at rebuild 1, 4, 7 and so on.
  constexpr int kEvery = 3;
#else
  constexpr int kEvery = 1;
#endif
  test::MakeOldest(library);
  library.CloseSystemFiles();
  const std::string oldest = ReadFile(file);
  const std::string backup = home / "v1.0/setups.OLD";
  // Queues a fresh answer and opens the file itself, so it can be called again and again, in this
  // process or in a forked one, whatever the last run left behind.
  const auto upgrade = [&] {
    user.answers = {Answer::kYes};
    library.Open(file);
    return LibraryUpdates(library);
  };
  ASSERT_TRUE(upgrade());
  library.CloseSystemFiles();
  // The result of an undisturbed upgrade, against which each resumed one is measured.
  const std::string upgraded = Dump(file);

  // Has no upper limit: once kill_at is greater than the number of rebuilds, the child runs to its
  // end and Wait gives 0. With 5 rebuilds and steps of 1, the kills come at 1 to 5 and the loop
  // ends at 6.
  for (int kill_at = 1;; kill_at += kEvery) {
    SCOPED_TRACE(kill_at);
    ReplaceFile(file, oldest);
    RemoveFile(backup);
    // A resumed upgrade may have made this second backup because the first name was taken; both
    // must go, or later rounds would start differently.
    RemoveFile(home / "v1.0/setups.2.OLD");
    test::Forked killed([&] {
      // Set in the child process only, so the upgrade that resumes in the parent is not killed.
      // The counter lives in the lambda and starts at 0 for each child.
      user.on_status_line = [&, rebuilds = 0](std::string_view text) mutable {
        if (text.starts_with("Modifying") && ++rebuilds == kill_at) raise(SIGKILL);
      };
      upgrade();
    });
    if (killed.Wait() == 0) break;
    // A kill may come before the backup is made, but a backup that exists under its final name
    // must be whole.
    if (IsFile(backup)) {
      EXPECT_TRUE(ReadFile(backup) == oldest);
    }
    ASSERT_TRUE(upgrade());
    library.CloseSystemFiles();
    ASSERT_TRUE(Dump(file) == upgraded);
  }
}

TEST_F(LibraryUpdatesTest, TheBackupKeepsAFileOfItsNameAndHoldsTheWholeLibrary) {
  test::MakeOldest(library);
  const std::string before = Dump(file);
  home.Write("v1.0/setups.OLD", "an earlier backup");
  user.answers = {Answer::kYes};
  ASSERT_TRUE(LibraryUpdates(library));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("will be backed up to setups.2.OLD.")));
  EXPECT_EQ(ReadFile(home / "v1.0/setups.OLD"), "an earlier backup");
  EXPECT_TRUE(Dump(home / "v1.0/setups.2.OLD") == before);
}

TEST_F(LibraryUpdatesTest, DriverRowsFollowTheGenerationThatIsNamed) {
  const struct {
    const char* entry;
    // The rows build on each other. The empty entry keeps whatever is there, first the newer
    // drivers from the fixture and later the older ones that XBS110.DLL brought; XBS200.DLL then
    // switches back.
    bool newer;
  } generations[] = {{"", true}, {"XBS110.DLL", false}, {"", false}, {"XBS200.DLL", true}};
  for (const auto& [entry, newer] : generations) {
    NameDrivers(entry);
    EXPECT_TRUE(LibraryUpdates(library));
    EXPECT_EQ(HasDriver("Paradox 4.x"), newer) << entry;
    EXPECT_NE(HasDriver("Btrieve 5.1x"), newer) << entry;
  }
}

TEST_F(LibraryUpdatesTest, DictionaryOptionsThatWereNeverSetGetTheirDefaults) {
  Writable(library).tblDictTableExtras.Add({"1"});
  // Inserted with sqlite3 so that Exports is null and the other options stay unset. Table 1 has
  // values of its own, so only table 2 may come out with merges true.
  test::OutputOf(
      {"sqlite3", file, "insert into qvDictTableExtras (Table_id, Exports) values ('2', null)"});
  EXPECT_TRUE(LibraryUpdates(library));
  EXPECT_THAT(library.tblDictTableExtras.Where({{&DictExtrasRow::merges, true}}),
              ElementsAre(testing::Field(&DictExtrasRow::table_id, "2")));
}

// A library of the releases that made every number a Double in dBASE and FoxPro files gets today's
// conversion and sizes, except where the user wrote a conversion of his own.
TEST_F(LibraryUpdatesTest, XbaseNumbersKeepTheirWidthsUnlessTheUserChangedTheConversion) {
  const std::vector<DataTypeRow> shipped = library.tblDataTypes.All();
  const auto conversion = [&](std::string_view driver) {
    return library.tblDrivers.Get({{&DriverRow::driver_name, driver}}).data_type_conversion;
  };
  const auto numeric_sizes = [&](std::string_view types) {
    std::set<std::string> sizes;
    for (const DataTypeRow& row : library.tblDataTypes.Where(
             {{&DataTypeRow::driver_name, types}, {&DataTypeRow::data_type_name, "Numeric"}})) {
      // Joins the columns into one string, such as D, Double and 8 into DDouble8.
      sizes.insert(row.rec_type + row.field_size_name + row.field_size);
    }
    return sizes;
  };
  const std::string today = conversion("dBase III");
  const std::set<std::string> today_sizes = numeric_sizes("DBASE III");
  test::MakeXbaseNumbersDoubles(library);
  // Differs from the old dBase IV conversion only in its last item, [12=0] for [12], which is
  // enough to make it the user's own.
  constexpr char kOwn[] = "[1] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]";
  Writable(library).tblDrivers.Change(
      {{&DriverRow::driver_name, "dBase IV"}},
      [&](DriverRow& driver) { driver.data_type_conversion = kOwn; });
  ASSERT_THAT(numeric_sizes("DBASE III"), ElementsAre("DDouble8", "SDouble8"));

  EXPECT_TRUE(LibraryUpdates(library));

  EXPECT_EQ(conversion("dBase III"), today);
  EXPECT_EQ(conversion("FoxPro 2.5"), "[1] [2] [3] [4] [5] [6] [7] [8] [10] [11] [12]");
  EXPECT_EQ(conversion("dBase IV"), kOwn);
  EXPECT_EQ(numeric_sizes("DBASE III"), today_sizes);
  EXPECT_EQ(numeric_sizes("FOXPRO 2.5"), today_sizes);
  EXPECT_THAT(numeric_sizes("DBASE IV"), ElementsAre("DDouble8", "SDouble8"));
  // The five rows missing are the Numeric sizes of dBase IV, which are not put back because its
  // conversion was left alone.
  EXPECT_EQ(library.tblDataTypes.All().size(), shipped.size() - 5);
}

}  // namespace
}  // namespace qv
