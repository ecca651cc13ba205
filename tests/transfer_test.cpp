// Transfers by the built program, of setups that a plain SQLite client wrote and reads the results
// of.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// IN appends people.txt to the table People, and OUT exports that to out.txt. The rows name only
// the columns that they need.
constexpr char kSetups[] = R"(
insert into qvSetupHeader (setupid, SetupName, TransferType, SourceTable_id)
  values ('91', 'IN', 'I', '91'), ('92', 'OUT', 'E', '93');
insert into qvTables (setupid, table_id, table_alias, real_name, database_name, destinationtable)
  values ('91', '92', 'People', 'People', '{0}/data.mdb', -1),
         ('92', '93', 'People', 'People', '{0}/data.mdb', 0);
insert into qvTables (setupid, table_id, table_alias, real_name, database_name, destinationtable,
                      database_connect, ascii_format, surround_char)
  values ('91', '91', 'Text', 'people.txt', '{0}', 0, 'EXT;TEXT', 'Comma Delimited', '"'),
         ('92', '94', 'Text', 'out.txt', '{0}', -1, 'EXT;TEXT', 'Tab Delimited', null);
insert into qvRelationships (setupid, table_id1, table_id2, UpdateType)
  values ('91', '91', '92', 'A'), ('92', '93', '94', 'O');

create temp table fields (number, name, type, size);
insert into fields values (1, 'Id', 4, 10), (2, 'Zip', 10, 200), (3, 'Born', 8, 10);
insert into qvSourceDetail (setupid, table_id, field_order, PhysicalOrder, field_name, field_alias,
                            field_type, field_size, linkedtable_id, linkedfield_alias)
  select setupid, table_id1, number, number, '[' || name || ']', name, type, size, table_id2, name
  from fields, qvRelationships where setupid in ('91', '92');
insert into qvDestnDetail (setupid, table_id, field_order, PhysicalOrder, field_name, field_alias,
                           field_type, field_size, include)
  select setupid, table_id2, number, number, '[' || name || ']', name, type, size, -1
  from fields, qvRelationships where setupid in ('91', '92');
)";

// Each test starts with an empty table People in data.mdb and with the setups IN and OUT in the
// library. The program runs as a process of its own, so a test judges it by its exit status, its
// error text, QV.LOG and the files it leaves.
class Transfers : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    // The placeholders {0} in the statements become this test's home, where both setups look for
    // their files.
    OutputOf({"sqlite3", library(), fmt::format(kSetups, home.path())});
    // The primary key makes a second record with the same Id a duplicate, which the test of the
    // unanswered question relies on.
    Query("create table People (Id integer primary key, Zip varchar(200), Born date)");
  }

  // The sqlite3 client parts columns with "|" and ends each row with a line break. It prints a
  // null as nothing, so a test that must tell null from empty text asks for quote().
  std::string Query(const std::string& sql) {
    return OutputOf({"sqlite3", home / "data.mdb", sql});
  }

  // The Id is padded with zeros to 200 digits, the full size of Zip, so a line takes over 210
  // bytes. 20000 of them make more than four megabytes, far beyond the limit that StartOnFullDisk
  // sets.
  void WritePeople(int count) {
    std::string lines;
    for (int id = 1; id <= count; ++id) lines += fmt::format("{0},{0:0200},2001-02-03\n", id);
    home.Write("people.txt", lines);
  }

  // No file can grow beyond a megabyte.
  Finished StartOnFullDisk(const std::string& command_text) {
    Command command = CommandFor(command_text);
    // The shell counts the limit in blocks of 1024 bytes. A write beyond it would normally kill
    // the process with the signal XFSZ; ignored, which exec passes on, it makes the write fail
    // with an error that the program can report. The last "bash" becomes $0, so "$@" is the
    // program's own command line.
    command.arguments.insert(command.arguments.begin(),
                             {"bash", "-c", R"(trap '' XFSZ; ulimit -f 1024; exec "$@")", "bash"});
    // The namespace is needed, since a plain Run would find the private member of testing::Test.
    return test::Run(command);
  }
};

TEST_F(Transfers, ABatchTakesRecordsThereAndBackUnchanged) {
  // The values are ones that a careless transfer would change: a leading zero, doubled quotes, a
  // comma within quotes, a byte beyond ASCII and an empty date.
  home.Write("people.txt", "1,\"02110\",2026-02-28\r\n2,\"a \"\"b\"\", \xE9\",\r\n");
  const Finished finished = Start("[HIDE][RUN(IN,OUT)][CLOSE]");
  EXPECT_EQ(finished.status, 0) << finished.err;
  // quote() shows that 02110 stayed text and that the empty date became a null, not an empty
  // string.
  EXPECT_EQ(Query("select Id, quote(Zip), quote(Born) from People"),
            "1|'02110'|'2026-02-28'\n2|'a \"b\", é'|NULL\n");
  // OUT separates with tabs and has no surrounding character, so the quotes within the text stand
  // single and the null leaves nothing after the last tab.
  EXPECT_EQ(home.Read("out.txt"), "1\t02110\t2026-02-28\r\n2\ta \"b\", é\t\r\n");
  EXPECT_THAT(home.Read("QV.LOG"),
              testing::MatchesRegex("START,.*,Setup:IN\r\nEND,.*Completed,RECORDS TRANSFERRED:2\r\n"
                                    "-+\r\nSTART,.*,Setup:OUT\r\nEND,.*Completed,.*:2\r\n"));
}

// As older Macintosh programs wrote them; enough for the reading thread to take its share.
TEST_F(Transfers, LinesThatEndWithCarriageReturnsAloneAreRecords) {
  std::string lines;
  // Padded to five digits, the texts sort as their numbers do, so min and max show that the first
  // and the last record came through.
  for (int id = 1; id <= 3000; ++id) lines += fmt::format("{},\"{:05}\",2001-02-03\r", id, id);
  home.Write("people.txt", lines);
  const Finished finished = Start("[HIDE][RUN(IN)][CLOSE]");
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(Query("select count(*), min(Zip), max(Zip) from People"), "3000|00001|03000\n");
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("RECORDS TRANSFERRED:3000\r"));
}

// The second record repeats the key 1. IN is cancelled with one record stored, OUT still runs and
// exports that one, and the status tells of the failure although the last setup completed.
TEST_F(Transfers, AQuestionThatNobodyAnswersFailsTheBatchButNotItsNextRun) {
  home.Write("people.txt", "1,a,\n1,b,\n2,c,\n");
  const Finished finished = Start("[HIDE][RUN(IN,OUT)][CLOSE]");
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(finished.err, HasSubstr("RECORD 2  Duplicate Record."));
  EXPECT_THAT(home.Read("QV.LOG"),
              ContainsRegex("Cancelled,RECORDS TRANSFERRED:1.*Completed,RECORDS TRANSFERRED:1"));
}

// No test file exists yet at the first run. A file of no bytes, by contrast, is a source with zero
// records.
TEST_F(Transfers, AnEmptySourceIsNoFailureButAMissingOneIs) {
  EXPECT_NE(Start("[HIDE][RUN(IN)][CLOSE]").status, 0);
  // Without a display the prompt for another file is not cancelled by anyone.
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr(",Nobody was there to answer."));
  home.Write("people.txt", "");
  EXPECT_EQ(Start("[HIDE][RUN(IN)][CLOSE]").status, 0);
}

// A table that nobody is there to choose again gets the reason why it was asked for.
TEST_F(Transfers, ATableThatNobodyCanChooseIsToldWhy) {
  WritePeople(1);
  const std::string data = home / "data.mdb";
  const std::string sound = home.Read("data.mdb");
  const struct {
    std::string name;
    std::function<void()> spoil;
    std::string says;
  } cases[] = {
      {"damaged file", [&] { home.Write("data.mdb", std::string(8192, '\x7f')); },
       "The file " + data + " is damaged, so its table People cannot be used"},
      {"damaged Access file",
       [&] {
         // Only the first 9000 bytes are kept, so the file still begins like an Access database
         // but lacks most of its pages.
         const std::string access = ReadFile((SamplesDir() / "access" / "testV1997.mdb").string());
         home.Write("data.mdb", access.substr(0, 9000));
       },
       "The file " + data + " is damaged, so its table People cannot be used"},
      {"missing file", [&] { fs::remove(data); },
       "Cannot find " + data + ", which holds the table People"},
      {"missing table", [&] { Query("drop table People"); },
       "Cannot find the table People in " + data},
      {"prompted for",
       [&] {
         // This changes the library, which putting data.mdb back does not undo, so the case has to
         // stay last.
         OutputOf(
             {"sqlite3", library(),
              "update qvTables set dicttableid = 'D1' where table_id = '92';"
              "insert into qvDictTableExtras (Table_id, PromptImportDestn) values ('D1', -1)"});
       },
       "The Setup asks for its table People in " + data + " on every run"},
  };
  for (const auto& [name, spoil, says] : cases) {
    SCOPED_TRACE(name);
    // Only this case needs the sample files; the others run without them.
    if (name.find("Access") != std::string::npos && SamplesDir().empty()) continue;
    // The sound bytes go back first, so that the damage of one case does not reach the next.
    home.Write("data.mdb", sound);
    spoil();
    const Finished finished = Start("[HIDE][RUN(IN)][CLOSE]");
    EXPECT_NE(finished.status, 0);
    EXPECT_THAT(finished.err, HasSubstr(says));
    EXPECT_THAT(home.Read("QV.LOG"), Not(HasSubstr("Completed")));
  }
}

TEST_F(Transfers, ANullThatIsRefusedEndsTheRunAndTheLogSaysWhy) {
  // Id is not an integer primary key here, because SQLite would fill a null in such a column with
  // a number of its own. A null Id now breaks both the column's rule and the index, and the index
  // must be the one named.
  Query(
      "drop table People; create table People (Id integer not null, Zip text, Born date not null);"
      "create unique index ById on People (Id)");
  const struct {
    std::string lines;
    std::string why;
    std::string not_why;
  } cases[] = {
      {"1,a,2001-02-03\n,b,2001-02-03\n", "null value in index key", "Required"},
      {"1,a,2001-02-03\n2,b,\n", "'People.Born' can't contain a null value", "index key"},
  };
  for (const auto& [lines, why, not_why] : cases) {
    SCOPED_TRACE(lines);
    // Both cases begin with the key 1, which would be a duplicate if the record of the case before
    // were still there.
    Query("delete from People");
    home.Write("people.txt", lines);
    const Finished finished = Start("[HIDE][RUN(IN)][CLOSE]");
    EXPECT_NE(finished.status, 0);
    const std::string log = home.Read("QV.LOG");
    EXPECT_THAT(finished.err + log, AllOf(HasSubstr(why), Not(HasSubstr(not_why))));
    EXPECT_THAT(log, ContainsRegex("Cancelled,RECORDS TRANSFERRED:1\r\nENDMESSAGE.*" + why));
    EXPECT_THAT(log, Not(HasSubstr("skipped")));
    // The record before the refused one stays, in step with the count of 1 in the log.
    EXPECT_EQ(Query("select Id from People"), "1\n");
  }
}

TEST_F(Transfers, ADescriptionThatCannotBeWrittenFailsTheRun) {
  WritePeople(2);
  std::filesystem::remove(home / "TEXT.INI");
  // A directory of that name cannot be opened for writing as a file, whatever rights the test runs
  // with.
  std::filesystem::create_directory(home / "TEXT.INI");
  const Finished finished = Start("[HIDE][RUN(IN)][CLOSE]");
  EXPECT_NE(finished.status, 0);
  // Told once, of the file that the user knows.
  EXPECT_EQ(finished.err, "Error Occurred: Path/File access error: " + home / "TEXT.INI" +
                              "  (75)\nProcedure: TextINICheck\n");
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Cancelled,RECORDS TRANSFERRED:0"));
  // The run stops before the first record, so the table agrees with the zero in the log.
  EXPECT_EQ(Query("select count(*) from People"), "0\n");
}

TEST_F(Transfers, ADestinationDatabaseThatAnotherProgramHoldsIsReportedAsLocked) {
  WritePeople(3);
  // In exclusive mode SQLite keeps the lock after the statement that took it, so deleting from the
  // empty table is enough to hold the file until Release.
  HeldDatabase holder(home / "data.mdb", "pragma locking_mode = exclusive;", "delete from People;");
  ASSERT_TRUE(holder.Holds()) << holder.Why();
  const Finished finished = Start("[HIDE][RUN(IN)][CLOSE]");
  EXPECT_NE(finished.status, 0);
  // A locked file is sound, so the user must not be sent to look for another one.
  EXPECT_THAT(finished.err, Not(HasSubstr("choose another")));
  EXPECT_THAT(finished.err, HasSubstr("locked by another user"));
  holder.Release();
  // The same setup succeeds once the lock is gone, and exactly three records show that the refused
  // run stored none.
  EXPECT_EQ(Start("[HIDE][RUN(IN)][CLOSE]").status, 0);
  EXPECT_EQ(Query("select count(*) from People"), "3\n");
}

TEST_F(Transfers, OnAFullDiskTheLogCountsWhatTheTableHolds) {
  WritePeople(20000);
  const Finished finished = StartOnFullDisk("[HIDE][RUN(IN)][CLOSE]");
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(finished.err, HasSubstr("(Record "));
  // The client's answer ends with a line break, which must not get into the text looked for in the
  // log.
  const std::string count = Split(Query("select count(*) from People"), "\n").at(0);
  EXPECT_THAT(home.Read("QV.LOG"),
              HasSubstr("STATUS:Cancelled,RECORDS TRANSFERRED:" + count + "\r"));
  // The failed write must also leave the database file whole.
  EXPECT_EQ(Query("pragma integrity_check"), "ok\n");
}

TEST_F(Transfers, OnAFullDiskAnExportDoesNotCompleteAndCountsTheLinesItWrote) {
  WritePeople(20000);
  // The table is filled without the limit, since data.mdb itself outgrows a megabyte. The limit
  // stops writing and not reading, so in the second run it is out.txt that meets it.
  ASSERT_EQ(Start("[HIDE][RUN(IN)][CLOSE]").status, 0);
  EXPECT_NE(StartOnFullDisk("[HIDE][RUN(OUT)][CLOSE]").status, 0);
  const std::string out = home.Read("out.txt");
  EXPECT_TRUE(out.ends_with("2001-02-03\r\n"));
  // The text ends with a line break, so the piece after the last one is empty and not a line.
  const size_t lines = Split(out, "\r\n").size() - 1;
  EXPECT_GT(lines, 0);
  EXPECT_THAT(home.Read("QV.LOG"),
              HasSubstr(fmt::format("STATUS:Cancelled,RECORDS TRANSFERRED:{}\r", lines)));
}

}  // namespace
}  // namespace qv::test
