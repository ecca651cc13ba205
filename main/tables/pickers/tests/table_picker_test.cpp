/*
 * Drives the picker through the same sequence as the dialog, on real files in a temporary home,
 * and checks the verdict, the messages and the resulting choice. Pick runs a whole round with the
 * fixture's current and prompt, which a test sets beforehand, and leaves the result in choice.
 * Answers to questions are queued in user.answers, and user.shown collects questions as well as
 * messages. The last test is about dictionary entries that a host changes and uses a fixture of
 * its own.
 */
#include "main/tables/pickers/table_picker.h"

#include <cstdlib>
#include <filesystem>

#include "main/tables/dictionary/dictionary_tables.h"
#include "main/tables/opening/file_types.h"
#include "main/tables/table/table_description.h"
#include "main/tables/tests/tables_fixture.h"
#include "main/tables/text/text_ini.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using enum TablePicker::Verdict;
using enum TablePrompt::Purpose;

class TablePickerTest : public TablesTest {
 protected:
  // DriverOf searches the library's list of drivers, so they are loaded before any test picks a
  // file.
  TablePickerTest() { library.LoadDrivers(); }

  // As the dialog does it, in the home. `table` is the one that a database's list would answer.
  TablePicker::Verdict Pick(std::string_view type, std::string_view name,
                            std::string_view table = "T") {
    // Cleared for each pick, so that ElementsAre can demand exactly one message from this one.
    user.shown.clear();
    TablePicker picker(tables, current, prompt);
    // A type that is not installed, such as "All Files", falls back to the row that leaves the
    // choice of driver open.
    const DriverRow selected = InstalledDriver(library, type).value_or(AllFiles());
    const std::optional<Path> file = picker.FileNamed(home.path(), name, selected);
    const auto driver = file ? picker.DriverOf(*file, selected) : std::nullopt;
    // FileNamed and DriverOf return nothing when they will not go on, which counts as a refusal
    // here.
    TablePicker::Verdict verdict = driver ? picker.TakeFile(*file, *driver) : kRefused;
    if (verdict == kNeedsTable) verdict = picker.TakeTable(table) ? kAccepted : kRefused;
    choice = picker.choice();
    return verdict;
  }

  void MakeDatabase(std::string_view name, std::string table = "T") {
    services.engine.CreateDatabase(home / name)->CreateTable({table, {{"N", kLong}}});
  }

  TableChoice current;
  TablePrompt prompt;
  TableChoice choice;
};

TEST_F(TablePickerTest, TheFileChoosesItsDriver) {
  MakeDatabase("cust.mdb");
  MakeDatabase("made.elsewhere.sqlite");
  MakeDatabase("no_paradox.db");
  // The content is a mere "a", so for these files only the name can lead to the driver.
  for (const char* name : {"v1.2/a.txt", "a.wq2", "a.wrk", "a.prn"}) home.Write(name, "a");
  // The cases cover an added extension, our own format under foreign names, a mask that overrules
  // the selected type, and last "a.prn", which no mask knows and which becomes text by the user's
  // answer.
  const struct {
    const char *type, *name, *driver, *table;
  } cases[] = {
      {"Quorvel Database", "CUST", "Quorvel Database", "T"},
      {"Text File", "v1.2\\a", "Text File", "A.TXT"},
      {"Text File", "cust.mdb", "Quorvel Database", "T"},
      {"All Files", "made.elsewhere.sqlite", "Quorvel Database", "T"},
      {"Paradox 3.x", "no_paradox.db", "Quorvel Database", "T"},
      {"dBase III", "a.wq2", "Quattro PRO v1.0-v6.0", "A.WQ2"},
      {"All Files", "a.wrk", "Symphony v1.x", "A.WRK"},
      {"dBase III", "a.prn", "Text File", "A.PRN"},
  };
  user.answers = {Answer::kYes};  // to the last
  for (const auto& c : cases) {
    EXPECT_EQ(Pick(c.type, c.name), kAccepted) << c.name;
    EXPECT_EQ(choice.driver_name, c.driver);
    EXPECT_EQ(choice.location.name, c.table);
  }
}

TEST_F(TablePickerTest, ABadFileGetsOneMessageAndNothingIsMade) {
  MakeDatabase("dotted.mdb");
  home.Write("empty.txt", "");
  // The length is given because the literal contains a zero byte, at which a plain C string would
  // end.
  home.Write("binary.txt", std::string("MZ\0\1", 4));
  home.Write("junk.dbf", "no table");
  // One line of 70,000 characters without a break is longer than the 65,536 of a 64K record.
  home.Write("long.txt", std::string(70'000, 'x'));
  std::filesystem::create_symlink("/proc/sys/vm/drop_caches",
                                  home / "unreadable.txt");  // by no one
  const std::vector<std::string> before = ListFiles(home.path());
  const struct {
    const char *name, *message;
    TablePicker::Verdict verdict = kRefused;
  } cases[] = {
      {"a|b.txt", "Not a valid DOS file name."},
      {"my.ddf", "must be called FILE.DDF."},
      {"a.xyz", "File extension 'XYZ' was not recognized."},
      {"gone.txt", "Cannot find file."},
      {"gone.mdb", "File Path does not exist."},
      {"gone/a.dbf", "File Path does not exist."},
      {"empty.txt", "This file is empty."},
      {"binary.txt", "This is not a text file."},
      {"unreadable.txt", "Unable to read this file."},
      {"junk.dbf", "Could not open table"},
      {"dotted.mdb", "must not contain a period."},
      {"long.txt", "Record size exceeds 64K", kCancelled},
  };
  for (const auto& c : cases) {
    // The table name "T.2024" matters only for dotted.mdb, the one case that gets as far as
    // TakeTable; the others stop at an earlier step.
    EXPECT_EQ(Pick("Text File", c.name, "T.2024"), c.verdict) << c.name;
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(c.message)));
  }
  tables.dvCloseFiles();
  EXPECT_EQ(ListFiles(home.path()), before);

  // The same empty.txt was refused above. With keep_file_type the fields are not taken from the
  // file, so IsReadable lets it pass.
  prompt.keep_file_type = true;
  EXPECT_EQ(Pick("Text File", "empty.txt"), kAccepted) << "a run may find no records";
}

TEST_F(TablePickerTest, CaseIsKeptWhereItMatters) {
  for (const char* name : {"in/data.txt", "in/Data.txt", "In/data.txt", "In/sub/one.txt"}) {
    // Each file contains its own path, so reading it back shows which of the similar names was
    // really chosen.
    home.Write(name, name);
  }
  // The picks wait until all four files exist, since UpperCasePath decides by what is on the disk
  // at that moment.
  for (const char* name : {"in/data.txt", "in/Data.txt", "In/data.txt", "In/sub/one.txt"}) {
    ASSERT_EQ(Pick("Text File", name), kAccepted) << name;
    EXPECT_EQ(ReadFile(FilePath(choice.location)), name);
  }
  // "In" keeps its case because "in" stands beside it and "IN" could mean either. "sub" and
  // "one.txt" have no such rival and go to upper case.
  EXPECT_EQ(FilePath(choice.location).text(), Upper(home.path()) + "/In/SUB/ONE.TXT");

  current.create = true;
  user.answers = {Answer::kYes, Answer::kYes};
  ASSERT_EQ(Pick("dBase IV", "New Tables/out"), kAccepted);
  // No directory "New Tables" existed when its path was stored, so it keeps the case in which it
  // was typed, while the file's name is in upper case.
  EXPECT_EQ(Locate(FilePath(choice.location)), home / "New Tables/OUT.DBF");
}

TEST_F(TablePickerTest, TheSourceIsProtectedBeforeAnyQuestion) {
  MakeDatabase("shop.mdb");
  const std::string text = home.Write("in.txt", "a");
  // The link gives the source a second name, so comparing names alone would let the export
  // through.
  std::filesystem::create_symlink(text, home / "link.txt");
  const struct {
    TableLocation source;
    const char *type, *name, *message;
  } cases[] = {
      {{Upper(home.path()), "EXT;TEXT", "IN.TXT"}, "Text File", "in", "to itself."},
      {{home.path(), "EXT;TEXT", "IN.TXT"}, "Text File", "link.txt", "to itself."},
      {{home / "SHOP.MDB", "", "T"}, "Quorvel Database", "shop", "to itself."},
      {{home / "SHOP.MDB", "", "T"}, "Text File", "shop.mdb", "to itself."},
      {{home.path(), "EXT;LOTUS", "A.WK1"}, "Excel v2.1-5.0", "b", "to another worksheet."},
  };
  // With create set, SuitsSource treats each pick as an export.
  current.create = true;
  for (const auto& c : cases) {
    prompt = {.purpose = kDestination, .source = c.source};
    EXPECT_EQ(Pick(c.type, c.name), kRefused) << c.name;
    // Questions are recorded in shown too, so a single entry proves that none came before the
    // refusal.
    EXPECT_THAT(user.shown, ElementsAre(HasSubstr(c.message)));
  }

  // Without create and with importing set, the rule against exporting to oneself no longer
  // applies, and the shop.mdb refused above is accepted.
  current.create = false;
  prompt = {.purpose = kDestination, .importing = true, .source = cases[2].source};
  EXPECT_EQ(Pick("Quorvel Database", "shop"), kAccepted) << "an import may update its source";
}

TEST_F(TablePickerTest, ATextStructureGoesOnlyWhenRejectedForAFileThatIsTaken) {
  home.Write("a.txt", "1\t2\n3\t4\n");
  home.Write("TEXT.INI", "[A.TXT]\nFormat=FixedLength\n");
  // The yes keeps the stored structure, so the format is FixedLength in upper case although the
  // content is separated by tabs.
  user.answers = {Answer::kYes};
  ASSERT_EQ(Pick("Text File", "a"), kAccepted);
  EXPECT_EQ(choice.text_format, "FIXEDLENGTH");
  const TextIni before(choice.location);

  current.create = true;
  // The first no rejects the structure, but the file is not taken after all. The pick ends before
  // ForgetStructure, and the section has to survive.
  user.answers = {Answer::kNo, Answer::kNo, Answer::kNo};
  EXPECT_EQ(Pick("Text File", "a"), kCancelled);
  EXPECT_EQ(TextIni(choice.location).Format(), before.Format());

  current.create = false;
  // Now the file exists and is taken, so one no is enough: the format comes from the tabs in the
  // content and the section disappears.
  user.answers = {Answer::kNo};
  ASSERT_EQ(Pick("Text File", "a"), kAccepted);
  EXPECT_EQ(choice.text_format, "TABDELIMITED");
  EXPECT_EQ(TextIni(choice.location).Format(), "");
}

TEST_F(TablePickerTest, ADataSourceIsAFileOrAConfiguredName) {
  MakeDatabase("server.mdb");
  const std::string settings = "Driver=SQLite3\nDatabase=" + home / "server.mdb" + "\n";
  home.Write("shop.dsn", "[ODBC]\n" + settings);
  // ODBCINI tells the ODBC driver manager where to look up configured sources. It is unset on
  // leaving, so that later tests do not see it.
  setenv("ODBCINI", home.Write("odbc.ini", "[Sales.eu]\n" + settings).c_str(), /*replace=*/1);
  const ScopeExit unset([] { unsetenv("ODBCINI"); });
  for (const auto& [name, database] : {std::pair("shop", Upper(home / "shop.dsn")),
                                       std::pair("Sales.eu", std::string("SALES.EU"))}) {
    ASSERT_EQ(Pick("ODBC", name), kAccepted) << name;
    EXPECT_EQ(choice.location.database, database);
  }
  // An unknown name passes for a data source until VerifyDatabase fails to open it. A server's
  // database is never one to be made, so the verdict is a refusal and not a cancellation.
  EXPECT_EQ(Pick("ODBC", "Unknown"), kRefused);
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("Unable to open this database.")));
}

TEST_F(TablePickerTest, AHostMayAskForTheDatabaseAlone) {
  MakeDatabase("other.mdb");
  current.location.name = "ORDERS";
  // "orders" and "ORDERS" match without regard to case. The pick is accepted without TakeTable, so
  // the name stays ORDERS though the database holds only T.
  tables.PromptFor("orders").PromptDatabase = true;
  ASSERT_EQ(Pick("Quorvel Database", "other"), kAccepted);
  EXPECT_EQ(choice.location.name, "ORDERS");
  // Once the host asks for the table as well, the shortcut is closed and the answer from the list,
  // T, is used.
  tables.PromptFor("orders").PromptTable = true;
  ASSERT_EQ(Pick("Quorvel Database", "other"), kAccepted);
  EXPECT_EQ(choice.location.name, "T");
}

TEST(DictionaryTables, AHostHidesRenamesAddsAndMovesEntries) {
  struct Host : HostEvents {
    bool EventDisplayDictTable(DictTableDisplay& entry) override {
      // This is a copy of the alias that the entry came with. Overwriting the entry does not
      // change it, so the table A is hidden while the entry added under the alias A is still
      // shown.
      const std::string alias = entry.texts[1];
      if (alias == "B") entry = {{"This year", "B", "/new", "B2.DBF"}, 4};
      if (alias.empty()) entry = {{"Added", ++added == 1 ? "A" : "NONE", "/old", "A"}, 4};
      return alias != "A";
    }
    // Counts the blank entries offered to the host: the first becomes A, a later one the invalid
    // NONE that causes the message.
    int added = 0;
  } host;
  LibraryFixture fixture(&host);
  for (const char* name : {"A", "B"}) {
    TestRows(fixture.library)
        .tblTables.Add({.table_id = name,
                        .setup_id = "DICT",
                        .real_name = name,
                        .database_name = "/old",
                        .table_alias = name});
  }
  EXPECT_THAT(OfferedDictionaryTables(fixture.library, true),
              ElementsAre(Field(&DictionaryEntry::text, "This year"),
                          Field(&DictionaryEntry::table_id, "A")));
  EXPECT_THAT(fixture.user.shown, ElementsAre("Linking Dictionary alias 'NONE' is invalid."));
  // The changed directory and file have to reach the library's row too, with the table name taken
  // from B2.DBF without its extension.
  const TableRow moved = fixture.library.FindTable("B").value();
  EXPECT_EQ(moved.database_name + "|" + moved.table_name, "/new|B2");
}

}  // namespace
}  // namespace qv::test
