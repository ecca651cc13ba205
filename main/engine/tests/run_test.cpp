// A run from its start to its end: questions, refusals, cancelling, the host and the log.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "main/engine/run_state.h"
#include "main/engine/tests/run_fixture.h"
#include "platform/system/file.h"
#include "tests/support/command.h"
#include "tests/support/main/test_rows.h"

namespace qv::test {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;

// Name holds five characters, so "short" just fits and "toolong" does not.
const Fields kFields = {Long("Id"), Text("Name", 5)};

// Each test gets a home, library and setup of its own by inheriting the fixture. Tests that need a
// new one for each case are written as TEST(Run, ...) and make a RunFixture inside their loop.
struct RunTest : testing::Test, RunFixture {
  // Appends the lines of a text file to the keyed table D.
  TableRow Import(std::string_view lines) {
    const TableRow source = TextSource(kFields, lines);
    Connect(source, TableDestination("D", kFields, {}, "Id"));
    return source;
  }

  // Moves the records of table S to the destination.
  TableRow Move(const Lines& records, const TableRow& destination) {
    const TableRow source = TableSource("S", kFields, records);
    // The flag has to go into the library's row, because `source` is just a copy of it.
    ChangeTable(source, [](TableRow& row) { row.delete_after_update = true; });
    Connect(source, destination);
    return source;
  }

  void OnRow(std::function<RowAnswer(int64_t)> answer) {
    host.present = true;
    // The record number is read when the run asks, so the answer is given for the record then in
    // hand.
    host.on_row = [this, answer] { return answer(services.run.gRecordNo); };
  }

  std::string Script(std::string_view name, std::string_view commands) {
    // The script changes to the home folder first, so its commands can name files there without a
    // path. Mode 0700 makes it executable.
    ReplaceFile(home / name, fmt::format("#!/bin/sh\ncd '{}'\n{}\n", home.path(), commands), 0700);
    return home / name;
  }

  // Static, so that a test outside this fixture can call it too. Numbered(2) gives "1|n" and
  // "2|n".
  static Lines Numbered(int count) {
    Lines records;
    for (int id = 1; id <= count; ++id) records.push_back(fmt::format("{}|n", id));
    return records;
  }

  // The index counts entries of the run's field map, where the source's fields come first in their
  // order. The reference lets a host's answer change the value while the record is in transfer.
  Value& CurrentValue(size_t field) { return run.fields().gFieldMap.at(field).CurrentValue; }
  size_t SourceField(const std::string& alias) {
    const std::vector<FieldMapEntry>& map = run.fields().gFieldMap;
    // Compares the alias exactly and gives the first match. Without one the result is the map's
    // size, which is no entry.
    return std::ranges::find(map, alias, &FieldMapEntry::FieldAlias) - map.begin();
  }

  // A dBASE source of three records, whose second holds a number that is no number.
  const Fields kOldFields = {Text("NAME", 4), Typed("N", db::FieldType::kDouble)};
  TableRow OldNumbers(std::vector<db::IndexDef> indexes = {}) {
    {
      const auto directory = services.engine.OpenDatabase({home.path(), "DBASE IV;"});
      directory->CreateTable({"OLD", kOldFields, std::move(indexes)});
      for (const char* name : {"a", "b", "c"})
        directory->Execute({"insert into OLD values (?, 1)", {name}});
    }  // and its files are whole
    std::string file = home.Read("OLD.DBF");
    // The file header and two field descriptions take 32 bytes each, and one byte ends them: 97.
    // The first record is a deletion mark, 4 bytes of NAME and 24 of N, so the second starts at
    // 126, and its number follows the mark and the name, at 131.
    constexpr size_t kSecondNumber = 3 * 32 + 1 + (1 + 4 + 24) + 1 + 4;
    // The new text is padded to the field's 24 bytes, so that the third record stays where it was.
    file.replace(kSecondNumber, 24, fmt::format("{:>24}", "0   ."));
    home.Write("OLD.DBF", file);
    return setup.AddSource(DatabaseTable(home.path(), "OLD.DBF", "DBASE IV;"), kOldFields);
  }
};

TEST_F(RunTest, ASingleRunBeginsTheLogAndABatchAddsToIt) {
  Import("1,Ann\n");
  // Without [CLOSE] the run shows its closing message, which is compared below.
  services.settings.gCommandLine = "";
  home.Write("QV.LOG", "old\r\n");
  ASSERT_TRUE(Go());
  EXPECT_THAT(user.shown, ElementsAre("Transfer COMPLETE. \r1 record processed."));
  EXPECT_EQ(host.end, "SUCCESSFUL 1");

  // The pattern below has to match the whole log, so it fails if "old" survived the first run or
  // if this second run dropped the first one's entry.
  services.SetBatchRun(true);
  // Just the names line is left. Such a run returns true, although its log entry says Cancelled
  // with 0 records.
  home.Write("in.txt", "Id,Name\n");
  EXPECT_TRUE(Go());
  EXPECT_EQ(user.shown.back(), "Source table was empty.  There are no records to transfer.");
  EXPECT_THAT(home.Read("QV.LOG"),
              MatchesRegex("START,[0-9/: ]{19},Setup:TEST\r\n"
                           "END,[0-9/: ]{19},STATUS:Completed,RECORDS TRANSFERRED:1\r\n-{73}\r\n"
                           "START,.*\r\nEND,.*,STATUS:Cancelled,RECORDS TRANSFERRED:0\r\n"));
}

TEST_F(RunTest, AnOverwriteAsksAndNeverDestroysItsOwnSource) {
  const TableRow source = TextSource(kFields, "1,Ann\n");
  const TableRow file = TextDestination(kFields);
  Connect(source, file, "O");
  home.Write("out.txt", "old\r\n");
  // Leaves out [NOCONFIRM], so that the overwrite is asked about. The first run finds no answer
  // waiting and must leave the old file as it is.
  services.settings.gCommandLine = "[CLOSE]";

  EXPECT_FALSE(Go());
  EXPECT_EQ(home.Read("out.txt"), "old\r\n");
  EXPECT_THAT(home.Read("QV.LOG"), ContainsRegex("ENDMESSAGE.*,Unable to overwrite file\\."));
  // The mode is set before the overwrite to see that the new contents do not come with other
  // permissions.
  std::filesystem::permissions(home / "out.txt", std::filesystem::perms(0600));
  user.answers = {Answer::kYes};
  EXPECT_TRUE(Go());
  EXPECT_EQ(home.Read("out.txt"), "1,Ann\r\n");
  EXPECT_EQ(std::filesystem::status(home / "out.txt").permissions(), std::filesystem::perms(0600));
  EXPECT_THAT(user.shown.at(1), HasSubstr("out.txt\rDestination file already exists.\r\r"));

  // The destination now leads to in.txt through a link to its folder and with the name in
  // capitals. Comparing paths as text would take them for two files, and the overwrite would
  // destroy the source.
  std::filesystem::create_directory_symlink(home.path(), home / "link");
  ChangeTable(file,
              [&](TableRow& row) { row.database_name = home / "link", row.real_name = "IN.TXT"; });
  // With a Yes waiting, the refusal cannot come from an unanswered question.
  user.answers = {Answer::kYes};
  EXPECT_FALSE(Go());
  EXPECT_THAT(user.shown.back(),
              StartsWith("Destination table specified is the same as the source"));
  EXPECT_EQ(home.Read("in.txt"), "Id,Name\n1,Ann\n");
}

// A file that the run makes may be meant for a folder that is not there yet, whatever its kind.
TEST_F(RunTest, ADestinationFileInAMissingFolderIsOfferedTheFolder) {
  const TableRow file = TextDestination(kFields);
  Connect(TextSource(kFields, "1,Ann\n"), file);
  setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  for (const auto& [connect, name] : {std::pair{"EXT;TEXT", "out.txt"}, {"EXT;EXCEL", "out.xls"}}) {
    SCOPED_TRACE(connect);
    // Skips "EXT;", so the folders are named TEXT and EXCEL. Neither the folder nor "new" below it
    // exists, so two levels have to be made.
    const std::string folder = home / (connect + 4);
    ChangeTable(file, [&](TableRow& row) {
      row.database_connect = connect;
      row.database_name = folder + "/new";
      row.real_name = name;
    });
    // Messages pile up over the runs, and at(0) below must be the one of this case.
    user.shown.clear();
    EXPECT_FALSE(Go());
    EXPECT_THAT(user.shown.at(0),
                HasSubstr("/new\r\rDestination directory does not exist.  Shall I create it?"));
    // Without a Yes not even the upper folder may be left behind.
    EXPECT_FALSE(IsDirectory(folder));

    user.answers = {Answer::kYes};
    EXPECT_TRUE(Go());
    EXPECT_TRUE(IsFile(folder + "/new/" + name));
  }
}

TEST_F(RunTest, AnExistingDestinationKeepsItsStructureWhenItIsEmptied) {
  TableDestination("D", {kFields[0], kFields[1], Text("Own")}, {"9|Old|x"});
  // Own stays in the real table but is gone from the library. A table remade from the library's
  // fields would lose it, while one that was merely emptied gives "1|Ann|~", with a null because
  // nothing is linked to Own.
  TestRows(library).tblDestnDetail.DeleteWhere({{&FieldRow::field_alias, "Own"}});
  // The destination was added before the source, so it is the setup's first table.
  Connect(TextSource(kFields, "1,Ann\n"), library.TablesOf(setup.id()).at(0), "O");
  setup.ChangeHeader([](SetupRow& header) { header.existing_export_destn = true; });
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|Ann|~"));
}

// Each case takes a sound overwrite setup and damages one thing in it. Record 9 must survive, so a
// fault has to be found before the overwrite empties D.
TEST(Run, ASetupThatCannotRunLeavesItsDestinationAlone) {
  const std::pair<std::function<void(RunFixture&)>, const char*> kCases[] = {
      {[](RunFixture& f) { TestRows(f.library).tblRelationships.DeleteWhere({}); },
       "You must link a field"},
      {[](RunFixture& f) {
         TestRows(f.library).tblSourceDetail.DeleteWhere({{&FieldRow::field_order, 1}});
       },
       "You must define at least one source table for this Setup."},
      {[](RunFixture& f) {
         TestRows(f.library).tblDestnDetail.DeleteWhere({{&FieldRow::field_order, 2}});
       },
       "Destination field record is missing!"},
      {[](RunFixture& f) {
         TestRows(f.library).tblSourceDetail.Change(
             {}, [](FieldRow& row) { row.linked_table_id = " "; });
       },
       "You must link at least one pair of fields"},
      {[](RunFixture& f) { f.setup.ChangeHeader([](SetupRow& h) { h.source_table_id = "99"; }); },
       "Please define a primary source table for Setup."},
      {[](RunFixture& f) {
         // A second source is needed here: with a single one, a run fills in the lost primary
         // source by itself.
         f.TableSource("Second", kFields, {});
         f.setup.ChangeHeader([](SetupRow& h) { h.source_table_id = ""; });
       },
       "Sorry, you must define a primary source table"},
      {[](RunFixture& f) {
         f.setup.ChangeHeader([](SetupRow& h) { h.transfer_type = "E"; });
         for (const char* name : {"a.xls", "b.xls"}) {
           f.setup.Relate(
               f.library.TablesOf(f.setup.id()).at(0),
               f.setup.AddDestination(DatabaseTable(f.home.path(), name, "EXT;EXCEL"), kFields),
               "O");
         }
       },
       "Sorry, you may export to only one worksheet"},
  };
  for (const auto& [damage, message] : kCases) {
    RunFixture f;
    // Made in a statement of its own because the order in which arguments are evaluated is not
    // fixed. The worksheet case counts on the source being the setup's first table.
    const TableRow source = f.TextSource(kFields, "1,Ann\n");
    f.Connect(source, f.TableDestination("D", kFields, {"9|Old"}), "O");
    damage(f);
    EXPECT_FALSE(f.Go());
    EXPECT_THAT(f.user.shown, ElementsAre(HasSubstr(message)));
    EXPECT_THAT(f.Records("D"), ElementsAre("9|Old"));
    EXPECT_EQ(f.Status(), "Cancelled 0");
    EXPECT_EQ(f.host.end, "CANCELLED 0");
  }
}

// The library holds the setups, and only it writes its own tables.
TEST(Run, NothingIsWrittenIntoTheLibrarysFileOrDeletedFromIt) {
  const Fields kStates = {Text("State_code", 2), Text("Name", 40)};
  const struct {
    bool destination;  // else the primary source, to be deleted from
    const char* refusal;
  } kCases[] = {{true, "It may not be a destination."},
                {false, "What a transfer reads from it is not deleted."}};
  for (const auto& [destination, refusal] : kCases) {
    RunFixture f;
    // The count is enough to tell: an overwrite would leave the single record ZZ, and a move would
    // leave none.
    const std::size_t states = f.library.tblState.All().size();
    TableRow in_library = DatabaseTable(f.library.gLibraryFile.text(), "qvState");
    if (destination) {
      f.Connect(f.TextSource(kStates, "ZZ,Zembla\n"), f.setup.AddDestination(in_library, kStates),
                "O");
    } else {
      // Set before the table is added, so the flag goes into the library along with the row.
      in_library.delete_after_update = true;
      f.Connect(f.setup.AddSource(in_library, kStates), f.TextDestination(kStates));
    }
    EXPECT_FALSE(f.Go()) << refusal;
    EXPECT_THAT(f.user.shown, ElementsAre(HasSubstr(refusal)));
    EXPECT_EQ(f.library.tblState.All().size(), states) << refusal;
  }
}

TEST_F(RunTest, ALostPrimarySourceAndAMissingFileAreMadeGoodInTheLibrary) {
  const TableRow source = Import("1,Ann\n");
  setup.ChangeHeader([](SetupRow& header) { header.source_table_id = ""; });
  RenameFile(home / "in.txt", home / "moved.txt");
  // No table has been lined up for the user to choose, so the search for in.txt ends as a cancel.
  EXPECT_FALSE(Go());
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr(",User cancelled."));

  // Now the user points to the renamed file. The library must then keep both repairs, the new
  // table name and the primary source, so that a later run need not ask.
  user.tables = {{.location = {home.path(), "EXT;TEXT", "moved.txt"}}};
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|Ann"));
  EXPECT_EQ(library.FindTable(source.table_id)->table_name, "moved");
  EXPECT_EQ(library.FindSetup(setup.id())->source_table_id, source.table_id);
}

TEST_F(RunTest, DuplicateAndNullKeysAreAskedAboutAndLogged) {
  Import("1,a\n1,b\n,c\n1,d\n1,e\n2,f\n,g\n3,h\n");
  // The No skips record 2 and leaves later duplicates to be asked about, so record 4 asks again.
  // The Yes there skips record 5 without a question. The Yes between them lets the run go on past
  // the null key of record 3, and for the one in record 7 no answer is left.
  user.answers = {Answer::kNo, Answer::kYes, Answer::kYes};
  EXPECT_FALSE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|a", "2|f"));
  EXPECT_THAT(user.shown, ElementsAre(StartsWith("RECORD 2  Duplicate Record."),
                                      HasSubstr("index key field for table 'D'. (Record 3)."),
                                      StartsWith("RECORD 4"), HasSubstr("(Record 7)")));
  // Record 7 was not skipped: the run ended there.
  EXPECT_THAT(Exceptions(),
              ElementsAre("2,Duplicate record skipped", StartsWith("3,Null"),
                          "4,Duplicate record skipped", "5,Duplicate record skipped"));
  // Skipped records count as well: records 1 to 6 were dealt with, though D holds two.
  EXPECT_EQ(Status(), "Cancelled 6");
}

TEST_F(RunTest, OddLinesAreLoggedAndOneThatCannotBeReadIsNamed) {
  // The lines are one value short, an unclosed quote, a zero byte, 5 MiB without a break, and a
  // last line with no line end. The fourth fails again on the retry and is then ignored, so D gets
  // the other four. The open quote must not swallow the line after it.
  Import(fmt::format("1\n2,\"b\n3,c{}\n{}\n5,e", '\0', std::string(5 << 20, 'x')));
  user.error_responses = {ErrorResponse::kRetry, ErrorResponse::kIgnore};
  EXPECT_TRUE(Go());
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("(Record 4)"), HasSubstr("(Record 4)")));
  EXPECT_THAT(Records("D"), SizeIs(4));
  EXPECT_THAT(Exceptions(),
              ElementsAre(StartsWith("1,Line has too few"), StartsWith("2,Line has a quote"),
                          "3,Line holds binary data", StartsWith("4,Error ignored")));
}

TEST_F(RunTest, CancelAsksFirstAndKeepsWhatWasTransferred) {
  Import("1,a\n2,b\n3,c\n4,d\n");
  OnRow([&](int64_t record) {
    RunStatus& run = RunState::Of(services);
    // Records 1 and 3 ask to cancel, and record 2 clears both flags. After the No at record 1 the
    // run goes on; after the Yes at record 3 it stops, with that record kept and the fourth not
    // read into D.
    run.cancel_requested = run.confirm_cancel = record % 2 == 1;
    return RowAnswer::kGoOn;
  });
  services.settings.gCommandLine = "";
  user.answers = {Answer::kNo, Answer::kYes};
  EXPECT_FALSE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|a", "2|b", "3|c"));
  EXPECT_EQ(Status(), "Cancelled 3");
  EXPECT_THAT(user.shown, ElementsAre("Cancel transfer, are you sure?", testing::_,
                                      "Transfer CANCELLED. \r3 records processed."));
}

// The count is estimated from the first lines, which here are shorter than the rest.
TEST_F(RunTest, ATextFileHasBeenCountedExactlyByTheEndOfTheRun) {
  std::string lines;
  // The early lines take 4 or 5 bytes and the late ones 9 or 10, so an estimate from the early
  // ones alone comes out above 120.
  for (int id = 1; id <= 120; ++id) lines += fmt::format("{},{}\n", id, id <= 60 ? "a" : "abcde");
  Import(lines);
  // The exact count is expected of a run that is not hidden, so a changed default stops the test
  // here.
  ASSERT_FALSE(services.settings.gAppSettings.RunHide);
  EXPECT_TRUE(Go());
  EXPECT_EQ(services.run.gRecordCount, 120);
}

TEST_F(RunTest, OnlyASourceRecordThatArrivedWholeIsDeleted) {
  // The library takes Name for wider than it is, so that a long one fails when it is stored.
  const TableRow destination = TableDestination("D", {Long("Id"), Text("Name", 2)}, {"2|x"}, "Id");
  TestRows(library).tblDestnDetail.Change({}, [](FieldRow& row) { row.field_size = 5; });
  // Records 1 and 5 arrive whole and leave S. Record 2 is a duplicate of the key in D, the host
  // skips record 3, and "long" fits the five characters that the library believes in but not the
  // two of the table. The ignored error stores record 4 with a null name, which is not whole, so
  // it stays in S too.
  Move({"1|a", "2|dp", "3|sk", "4|long", "5|e"}, destination);
  setup.ChangeHeader([](SetupRow& header) { header.ignore_duplicates = true; });
  OnRow([](int64_t record) { return record == 3 ? RowAnswer::kSkip : RowAnswer::kGoOn; });
  user.error_responses = {ErrorResponse::kIgnore};
  EXPECT_TRUE(Go());
  EXPECT_THAT(Records("S"), ElementsAre("2|dp", "3|sk", "4|long"));
  EXPECT_THAT(Records("D"), testing::UnorderedElementsAre("1|a", "2|x", "4|~", "5|e"));
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("ImportExport: (Record 4)")));
  EXPECT_EQ(Status(), "Completed 5");
}

TEST_F(RunTest, AMoveOfManyBatchesTakesEachRecordOnce) {
  Move(Numbered(1000), TableDestination("D", kFields));
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("S"), IsEmpty());
  // Comparing the full list also shows the order. A run that deletes from the table it is reading
  // could otherwise miss a record or take one twice.
  EXPECT_EQ(Records("D"), Numbered(1000));
}

TEST_F(RunTest, DeletesWaitForAWorksheetToBeSaved) {
  const TableRow sheet =
      setup.AddDestination(DatabaseTable(home.path(), "out.xls", "EXT;EXCEL"), kFields);
  Move(Numbered(500), sheet);
  setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  OnRow([&](int64_t record) {
    if (record == 500) {
      // A separate process sees just what has been committed. At the last record the count must
      // still be 500, or a failure to save the worksheet would lose the records whose deletes were
      // already final.
      EXPECT_EQ(OutputOf({"sqlite3", home / "data.mdb", "select count(*) from S"}), "500\n");
    }
    return RowAnswer::kGoOn;
  });
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("S"), IsEmpty());
  EXPECT_EQ(tables.OpenForReading(TableDescription(sheet))->dvRecordCount(), 500);
}

// Out of memory, a run commits early to free what its transaction holds, but not the deletes of a
// move into a worksheet that is not yet saved: then the user is asked.
TEST_F(RunTest, ACommitForMemoryKeepsTheOrderOfTheRunsCommits) {
  const TableRow sheet =
      setup.AddDestination(DatabaseTable(home.path(), "out.xls", "EXT;EXCEL"), kFields);
  const TableRow source = Move(Numbered(500), sheet);
  setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  // The function gives the host a call while a record is in transfer, which is where the test
  // makes memory run out.
  setup.Format(source, "Name", [](FieldRow& row) { row.special_function = "Mark()"; });
  host.present = true;
  int failures = 0;
  host.on_call = [&](const FunctionCall&) {
    // The counter moves at record 200 alone, so the first try fails and the retry goes through.
    if (services.run.gRecordNo == 200 && failures++ == 0) throw std::bad_alloc();
    if (services.run.gRecordNo == 500) {
      // Neither the failure nor the retry may have committed the deletes.
      EXPECT_EQ(OutputOf({"sqlite3", home / "data.mdb", "select count(*) from S"}), "500\n");
    }
    return true;
  };
  user.error_responses = {ErrorResponse::kRetry};
  ASSERT_TRUE(Go()) << Status();
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("Out of memory  (7)")));
  EXPECT_THAT(Records("S"), IsEmpty());
}

TEST_F(RunTest, EachRunMayCommitForMemory2049Times) {
  const TableRow source = Import("1,a\n");
  setup.Format(source, "Name", [](FieldRow& row) { row.special_function = "Mark()"; });
  host.present = true;
  // The second number is the count of messages so far over both runs. In the first, 2049 failures
  // are met by commits and the 2050th is put to the user. The second run stays within the limit
  // and adds no message, which shows that the count starts again with each run.
  for (const auto& [failures, shown] : {std::pair{2050, 1}, std::pair{2049, 1}}) {
    int left = failures;
    host.on_call = [&](const FunctionCall&) {
      if (left-- > 0) throw std::bad_alloc();
      return true;
    };
    Go();
    EXPECT_THAT(user.shown, SizeIs(shown)) << failures;
  }
  // One record means that the first run, which ended at the question, stored nothing.
  EXPECT_THAT(Records("D"), ElementsAre("1|a"));
}

// A worksheet is written whole, so a second move into it would leave the first one's records in
// neither table.
TEST_F(RunTest, AWorksheetThatHoldsRecordsIsNotAppendedTo) {
  const TableRow sheet =
      setup.AddDestination(DatabaseTable(home.path(), "out.xls", "EXT;EXCEL"), kFields);
  Move(Numbered(3), sheet);
  setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
  ASSERT_TRUE(Go());
  const std::string written = home.Read("out.xls");

  // The first move emptied S, so it needs a new record for the second one to have something to
  // lose.
  services.engine.OpenDatabase({home / "data.mdb"})->Execute({"insert into S values (4, 'n')"});
  EXPECT_FALSE(Go());
  EXPECT_THAT(user.shown.back(), HasSubstr("A worksheet cannot be appended to."));
  EXPECT_EQ(home.Read("out.xls"), written);
  EXPECT_THAT(Records("S"), ElementsAre("4|n"));
}

TEST_F(RunTest, ANumberThatADbaseFieldRoundsIsLogged) {
  services.engine.OpenDatabase({home.path(), "DBASE IV;"})
      ->CreateTable({"PRICES", {Long("PRICE")}});
  std::string file = home.Read("PRICES.DBF");
  // The first field's description starts at byte 32, after the header, and its decimal count is 17
  // bytes further on. The table was made with whole numbers in this field.
  file[49] = 2;  // N(11,2), as a DOS program may have made it
  home.Write("PRICES.DBF", file);
  const TableRow prices =
      setup.AddDestination(DatabaseTable(home.path(), "PRICES.DBF", "DBASE IV;"), {Long("PRICE")});
  // With two decimals 444.555 becomes 444.56 and is logged, while 1.25 fits and is not.
  Connect(TextSource({Typed("PRICE", db::FieldType::kDouble)}, "444.555\n1.25\n"), prices);
  ASSERT_TRUE(Go());
  EXPECT_THAT(Exceptions(), ElementsAre(HasSubstr("Field has fewer decimals. Value will be rounded,"
                                                  "Src Field:PRICE,Destn Field:PRICE,Original "
                                                  "Value:444.555,New Value:444.56")));
}

TEST_F(RunTest, AValueThatADbaseFileDoesNotHoldReadablyIsLoggedAndTheRestIsRead) {
  Connect(OldNumbers(), TableDestination("D", kOldFields));
  ASSERT_TRUE(Go());
  // The bad number becomes a null and not a 0, and the records around it keep their values.
  EXPECT_THAT(Records("D"), ElementsAre("a|1", "b|~", "c|1"));
  EXPECT_THAT(Exceptions(), ElementsAre("2,Unreadable value. Value will be set to null,Src "
                                        "Field:N,Destn Field:,Original Value:0   .,New Value:"));
}

TEST_F(RunTest, AnUnreadableValueOfARecordThatIsLookedUpIsLoggedToo) {
  const TableRow source = TextSource({Long("Id"), kOldFields[0]}, "1,c\n2,b\n");
  const TableRow old = OldNumbers({{"PrimaryKey", {{"NAME"}}}});
  const TableRow target = TableDestination("D", {Long("Id"), kOldFields[1]});
  Connect(source, target);
  // OLD supplies N to D but is not related to it. Its record is looked up by the NAME of the
  // source's record, so "1,c" finds 1 and "2,b" finds the unreadable number.
  setup.LinkSameNames(old, target);
  setup.Relate(source, old, "L", {{"NAME", "NAME"}});
  ASSERT_TRUE(Go()) << Join(user.shown, "\n");
  EXPECT_THAT(Records("D"), ElementsAre("1|1", "2|~"));
  EXPECT_THAT(Exceptions(), ElementsAre("2,Unreadable value. Value will be set to null,Src "
                                        "Field:N,Destn Field:,Original Value:0   .,New Value:"));
}

TEST_F(RunTest, TheRecordsThatADbaseFileHasDeletedAreMentioned) {
  const auto directory = services.engine.OpenDatabase({home.path(), "DBASE III;"});
  const Fields fields = {Text("NAME", 5)};
  directory->CreateTable({"OLD", fields});
  for (const char* name : {"a", "b", "b"})
    directory->Execute({"insert into OLD values (?)", {name}});
  // In a dBASE file a deleted record is just marked and keeps its place, so the run can count the
  // two "b" records beside the one it processes.
  directory->Execute({"delete from OLD where NAME = 'b'"});
  Connect(setup.AddSource(DatabaseTable(home.path(), "OLD.DBF", "DBASE III;"), fields),
          TextDestination(fields));
  services.settings.gCommandLine = "";
  ASSERT_TRUE(Go());
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("1 record processed.  2 deleted records were")));
}

TEST_F(RunTest, ALineBeyondTheLimitEndsTheRunAndIsNotWritten) {
  const Fields fields = {Typed("Note", db::FieldType::kMemo)};
  // 70000 characters exceed the limit of 65400 bytes. The first record is already written by then
  // and stays, with no part of the second after it.
  Connect(TableSource("S", fields, {"short", std::string(70000, 'x')}), TextDestination(fields));
  EXPECT_FALSE(Go());
  EXPECT_THAT(user.shown, ElementsAre(StartsWith("65400 byte line length exceeded for file")));
  EXPECT_EQ(home.Read("out.txt"), "short\r\n");
}

TEST(Run, AFullDiskCancelsAndDeletesNoSourceRecord) {
  // Both a short and a long transfer must hold back their deletes until the output is known to be
  // written.
  for (const int count : {3, 500}) {
    RunFixture f;
    const TableRow source = f.TableSource("S", kFields, RunTest::Numbered(count));
    f.ChangeTable(source, [](TableRow& row) { row.delete_after_update = true; });
    f.Connect(source, f.TextDestination(kFields));
    f.setup.ChangeHeader([](SetupRow& header) { header.transfer_type = "E"; });
    // TextDestination has made the file, and a link cannot be created where a file exists.
    RemoveFile(f.home / "out.txt");
    // On Linux /dev/full can be opened, but writing to it fails as on a disk with no space left.
    std::filesystem::create_symlink("/dev/full", f.home / "out.txt");

    EXPECT_FALSE(f.Go());
    EXPECT_THAT(f.Records("S"), SizeIs(count));
    EXPECT_EQ(f.Status(), "Cancelled 0");
    EXPECT_THAT(f.home.Read("QV.LOG"), ContainsRegex("ENDMESSAGE.*out\\.txt"));
    EXPECT_THAT(f.user.shown, ElementsAre(HasSubstr("(61)")));
  }
}

TEST_F(RunTest, AHostChangesRelinksSkipsAndCancels) {
  const TableRow source =
      TextSource({kFields[0], kFields[1], Text("Spare")}, "1,a,x\n2,b,y\n3,c,z\n4,d,w\n");
  Connect(source, TextDestination({kFields[0], kFields[1], Text("Extra")}));
  OnRow([&](int64_t record) {
    // Entry 1 is the source's Name and entry 2 its Spare, so the first line gets "x!". Its Extra
    // stays empty because no source field has that name.
    if (record == 1) CurrentValue(1) = CurrentValue(2).text() + "!";
    // From this record on Spare fills the destination's third field, which gives "3,c,z".
    if (record == 3) run.fields().Relink(SourceField("SPARE"), 2);
    // The text line has to be cleared after record 1, or the heading would be written again.
    tables.PromptFor("out").TextLine = record == 1 ? "heading" : "";
    return record == 2 ? RowAnswer::kSkip : record == 4 ? RowAnswer::kCancel : RowAnswer::kGoOn;
  });
  EXPECT_FALSE(Go());
  EXPECT_EQ(home.Read("out.txt"), "heading\r\n1,x!,\r\n3,c,z\r\n");
  // The skipped record 2 is counted, and record 4, at which the host cancelled, is not.
  EXPECT_EQ(host.end, "CANCELLED 3");
}

TEST_F(RunTest, AHostMendsInvalidDataAndEvaluatesItsOwnFunctions) {
  const TableRow source = Import("3000000000,a\n2,toolong\n3,refused\n");
  setup.Format(source, "Name", [](FieldRow& row) { row.special_function = "Mark(1,2)"; });
  host.on_call = [&](const FunctionCall& call) {
    // The function's arguments arrive as the text "1,2", so "a" becomes "a1,2", which still fits
    // in five characters.
    CurrentValue(1).EditText() += call.arguments;
    return call.name == "MARK";
  };
  host.on_invalid = [&](const InvalidData& data) {
    // 3000000000 is beyond a 32-bit Long, so the Id is replaced by 1; a name that is too long
    // becomes "short".
    data.type == InvalidData::Type::kOverflow ? CurrentValue(0) = 1 : CurrentValue(1) = "short";
    // An answer of 0 goes on with the mended value. The 1 for record 3 ends the run, so that
    // record does not reach D although its name was mended as well.
    return services.run.gRecordNo == 3 ? 1 : 0;
  };
  EXPECT_FALSE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|a1,2", "2|short"));
  EXPECT_THAT(Exceptions().at(0), HasSubstr("Original Value:3000000000,New Value:1"));
}

TEST_F(RunTest, AHostsOverridesEndWithTheirRun) {
  const TableRow source = TableSource("S", kFields, {"1|a", "2|b", "3|c"});
  Connect(source, TableDestination("D", kFields));
  host.on_init = [&] {
    // Takes records 2 and 1 in that order and deletes them from S.
    tables.overrides = {.query = "Id < 3", .sort = "Id desc", .record_delete = true};
    return true;
  };
  ASSERT_TRUE(Go());
  // The test does not reset the overrides; the run has to. If they stayed, record 3 would fail the
  // query and not arrive, and without the query it would still be deleted from S.
  host.on_init = [] { return true; };
  ASSERT_TRUE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("2|b", "1|a", "3|c"));
  EXPECT_THAT(Records("S"), ElementsAre("3|c"));

  host.on_start = [] { return false; };
  EXPECT_FALSE(Go());
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr(",TransferStart event failed."));
}

TEST_F(RunTest, AHostThatStopsSupplyingRecordsHasNotCompletedTheRun) {
  const TableRow source = Import("");
  ChangeTable(source, [](TableRow& row) { row.manual_update = true; });
  host.present = true;
  host.on_request = [&](int64_t record) {
    services.SetHostRecordCount(3);
    // The host promises three records but supplies two, then answers false for the third. It sets
    // field 0 alone, so the names are null.
    return record < 3 && !tables.FindOpen(source.table_id)->dvfvSet(0, record);
  };
  EXPECT_FALSE(Go());
  EXPECT_THAT(Records("D"), ElementsAre("1|~", "2|~"));
}

TEST_F(RunTest, TheProgramBeforeMayFillTheSourceAndTheOneAfterSeesTheEnd) {
  Import("1,a\n");
  setup.ChangeHeader([&](SetupRow& header) {
    header.program_before = Script("before", "echo 2,b >> in.txt");
    header.program_after = Script("after", "cp QV.LOG seen");
    // Without the waits the run could read in.txt before the line is added, and the test could
    // look for "seen" before it is there.
    header.before_wait = header.after_wait = true;
  });
  ASSERT_TRUE(Go());
  // Two records show that the source was read after the first program had ended, and the status
  // shows that the log entry was complete before the second one started.
  EXPECT_THAT(home.Read("seen"), HasSubstr("STATUS:Completed,RECORDS TRANSFERRED:2"));

  RemoveFile(home / "before");
  RemoveFile(home / "after");
  user.answers = {Answer::kYes};
  EXPECT_FALSE(Go());
  EXPECT_THAT(user.shown, ElementsAre(StartsWith("Program specified to run before transfer"),
                                      StartsWith("Run program "),
                                      HasSubstr("to run after transfer was not found.")));
  // A run that fails over its missing programs must clear this flag as well.
  EXPECT_FALSE(services.run.gInTransfer);
}

}  // namespace
}  // namespace qv::test
