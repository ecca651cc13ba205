// Runs of the built program into and from table files that other programs also use. A file that
// another program holds locked is left alone; a run that fails counts what arrived, and never says
// that it completed; and what a killed or failed run left beside a table is put right, or refused,
// by the next one that opens the table.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/database/engine.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/forked.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using enum db::FieldType;

const std::vector<db::FieldDef> kFields = {{"ID", kLong, 4}, {"NAME", kText, 100}};

struct Kind {
  const char* label;
  const char* connect;  // empty for a text file
  const char* file;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.label; }

const Kind kKinds[] = {
    {.label = "Dbase", .connect = "DBASE III;", .file = "D.DBF"},
    {.label = "FoxPro", .connect = "FOXPRO 2.5;", .file = "D.DBF"},
    {.label = "Paradox", .connect = "PARADOX 4.X;", .file = "D.DB"},
    {.label = "TextFile", .connect = "", .file = "d.txt"},
};

// APPEND adds the records of the table S of data.mdb to the destination, which holds some before;
// MOVE takes those of the destination to the table M of data.mdb.
class SharedTables : public testing::TestWithParam<Kind>, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    MakeDirectories(Folder());
    engine_.CreateDatabase(home / "data.mdb");
    builder_.library.Open(library());
    SetupBuilder setup(builder_.library, "APPEND");
    const TableRow from = setup.AddSource(DatabaseTable(home / "data.mdb", "S"), kFields);
    const TableRow to = setup.AddDestination(Destination(), kFields);
    setup.LinkSameNames(from, to);
    setup.Relate(from, to, "A");

    SetupBuilder move(builder_.library, "MOVE");
    TableRow moved = Destination();
    moved.delete_after_update = true;
    const TableRow back_from = move.AddSource(moved, kFields);
    const TableRow back_to = move.AddDestination(DatabaseTable(home / "data.mdb", "M"), kFields);
    move.LinkSameNames(back_from, back_to);
    move.Relate(back_from, back_to, "A");
    builder_.library.CloseSystemFiles();
  }

  bool IsDbf() const { return std::string_view(GetParam().file).ends_with(".DBF"); }
  bool IsText() const { return std::string_view(GetParam().connect).empty(); }
  // Apart from the logs, which must be written whatever becomes of the tables.
  std::string Folder() const { return home / "tables"; }
  std::string File() const { return Folder() + "/" + GetParam().file; }
  std::string Read() const { return home.Read(std::string("tables/") + GetParam().file); }

  TableRow Destination() const {
    return IsText() ? TextTable(File())
                    : DatabaseTable(Folder(), GetParam().file, GetParam().connect);
  }

  // The source holds records 1 to `count`, the destination 100001 to 100010.
  void Prepare(int count) {
    Fill(*engine_.OpenDatabase({home / "data.mdb"}), "S", 1, count);
    if (IsText()) {
      std::string text = "\"ID\",\"NAME\"\r\n";
      for (int id = 100001; id <= 100010; ++id)
        text += fmt::format("{},\"earlier {}\"\r\n", id, id);
      ReplaceFile(File(), text);
    } else {
      Fill(*DestinationDatabase(), "D", 100001, 10);
    }
  }

  std::shared_ptr<db::Database> DestinationDatabase() {
    return engine_.OpenDatabase({Folder(), GetParam().connect});
  }

  int64_t DestinationCount() {
    const std::shared_ptr<db::Database> database = DestinationDatabase();
    return database->OpenTable("D")->RecordCount();
  }

  void Fill(db::Database& database, const std::string& table, int first, int count) {
    if (database.HasTable(table)) database.DeleteTable(table);
    database.CreateTable({table, kFields, {{"PrimaryKey", {{"ID"}}, true, true}}});
    engine_.BeginTrans();
    const std::unique_ptr<db::Table> open = database.OpenTable(table);
    for (int id = first; id < first + count; ++id) {
      open->AddNew();
      open->Set(0, id);
      open->Set(1, fmt::format("earlier {}", id));
      open->Update();
    }
    engine_.CommitTrans();
  }

  // Another program's reader, which reads every record that the header counts.
  int64_t CountedByDbfread() const {
    constexpr char kScript[] = R"(
import dbfread, sys
print(sum(1 for record in dbfread.DBF(sys.argv[1], load=False) if record['ID'] is not None))
)";
    return std::stoll(OutputOf({kPython, "-c", kScript, File()}));
  }

  // The writer is this test's own child. It writes more than the engine holds in memory, so that
  // records that it never committed reach the file, and the header that counts them.
  void KillWhileWriting() {
    Forked writer([&] {
      const std::shared_ptr<db::Database> database = DestinationDatabase();
      const std::unique_ptr<db::Table> table = database->OpenTable("D");
      engine_.BeginTrans();
      for (int id = 1; id <= 50000; ++id) {
        table->AddNew();
        table->Set(0, id);
        table->Set(1, std::string(100, 'x'));
        table->Update();
      }
      raise(SIGKILL);
    });
    ASSERT_EQ(writer.Wait(), 128 + SIGKILL);
    ASSERT_GT(FileSize(File() + ".journal"), 0);
  }

  Finished Append() const { return Start("[HIDE][RUN(APPEND)][CLOSE]"); }

  // What a write that was cut short leaves beside a table: its journal, its indexes set aside, and
  // the drafts of indexes and of tables.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const std::string& name : ListFiles(Folder())) {
      if (name.ends_with(".journal") || name.ends_with(".stale") || name.ends_with(".new")) {
        found.push_back(name);
      }
    }
    for (const std::string& name : ListDirectories(Folder())) {
      if (name.starts_with(".new-")) found.push_back(name);
    }
    return found;
  }

  // Root may write to any folder; a user without its powers, to whom the home is given, may not.
  Command AsNobody(Command command) const {
    OutputOf({"chown", "-R", "65534:65534", home.path(), runtime.path()});
    command.arguments.insert(command.arguments.begin(),
                             {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return command;
  }

  void ToRoot() const { OutputOf({"chown", "-R", "0:0", home.path(), runtime.path()}); }

  // Once the run has committed records to its destination, and goes on writing.
  bool AwaitCommit(Child& child) const {
    const int64_t before = FileSize(File());
    const std::string journal = File() + ".journal";
    const auto committed = [&] { return FileSize(File()) > before && IsFile(journal); };
    Eventually([&] { return committed() || !child.IsRunning(); });
    return committed();
  }

  db::Engine engine_;
  LibraryFixture builder_;
};

// Programs lock with fcntl as often as with flock, and the two kinds do not see each other.
TEST_P(SharedTables, AFileThatAnotherProgramHoldsLockedIsLeftAlone) {
  constexpr char kLocker[] = R"(
import fcntl, sys, time
table = open(sys.argv[1], 'r+b')
(fcntl.lockf if sys.argv[2] == 'lockf' else fcntl.flock)(table, fcntl.LOCK_EX)
print('locked', flush=True)
time.sleep(60)
)";
  for (const char* kind : {"lockf", "flock"}) {
    SCOPED_TRACE(kind);
    Prepare(5);
    const std::string before = Read();
    Child holder(Command{{kPython, "-c", kLocker, File(), kind}});
    Eventually([&] { return holder.Out().ends_with('\n') || !holder.IsRunning(); });
    ASSERT_EQ(holder.Out(), "locked\n") << holder.Err();
    const Finished finished = Append();
    EXPECT_NE(finished.status, 0);
    EXPECT_THAT(finished.err, HasSubstr("locked on another machine"));
    EXPECT_EQ(Read(), before);
    holder.Signal(SIGKILL);
    holder.Wait();
  }
  const Finished alone = Append();
  EXPECT_EQ(alone.status, 0) << alone.err;
}

TEST_P(SharedTables, ARunThatCannotPutItsTableInOrderHasNotCompleted) {
  if (IsText()) GTEST_SKIP() << "a text file has no journal and no index";
  Prepare(20000);
  Child child(AsNobody(CommandFor("[HIDE][RUN(APPEND)][CLOSE]")));
  const bool writing = AwaitCommit(child);
  chmod(Folder().c_str(), 0555);
  const bool during = writing && child.IsRunning();
  const Finished finished = child.Wait();
  chmod(Folder().c_str(), 0755);
  ToRoot();
  ASSERT_TRUE(during) << "the run ended before its folder was made read-only";
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(home.Read("QV.LOG"), Not(HasSubstr("Completed")));
  EXPECT_THAT(home.Read("ERROR.LOG"), HasSubstr(Folder()));
  EXPECT_THAT(Leftovers(), Not(IsEmpty())) << "nothing to put right";

  // The next run that comes to the table puts it in order, though it has nothing to write.
  Fill(*engine_.OpenDatabase({home / "data.mdb"}), "S", 1, 0);
  const Finished next = Append();
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_THAT(Leftovers(), IsEmpty());
  EXPECT_EQ(DestinationCount(), 20010);
}

TEST_P(SharedTables, WhatAKilledRunLeftIsPutRightByTheNextRunThoughItWritesNothing) {
  if (IsText()) GTEST_SKIP() << "a text file has no journal and no index";
  Prepare(20000);
  Child child(CommandFor("[HIDE][RUN(APPEND)][CLOSE]"));
  ASSERT_TRUE(AwaitCommit(child)) << "the run ended before it could be killed";
  child.Signal(SIGKILL);
  child.Wait();
  ASSERT_THAT(Leftovers(), Not(IsEmpty()));
  // As a run that was killed while it made a table in place of another leaves it.
  home.Write(std::string("tables/.new-K1ll3d/") + GetParam().file, "a draft");

  Fill(*engine_.OpenDatabase({home / "data.mdb"}), "S", 1, 0);
  const Finished next = Append();
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_THAT(Leftovers(), IsEmpty());
  const int64_t count = DestinationCount();
  EXPECT_GE(count, 10);
  if (IsDbf()) {
    EXPECT_EQ(CountedByDbfread(), count);
  }
}

TEST_P(SharedTables, AKilledWriteIsUndoneUnlessAnotherProgramHasWrittenSince) {
  if (IsText()) GTEST_SKIP() << "a text file has no journal";
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed since" : "unchanged");
    Prepare(1);
    ASSERT_NO_FATAL_FAILURE(KillWhileWriting());

    // As a program that writes the table stamps its header: the date of the change, or a counter.
    std::string table = Read();
    if (changed) {
      ++table[IsDbf() ? 1 : 0x2D];
      ReplaceFile(File(), table);
    }
    const Finished finished = Append();
    if (changed) {
      EXPECT_NE(finished.status, 0);
      EXPECT_THAT(finished.err, HasSubstr("was changed by another program"));
      EXPECT_EQ(Read(), table) << "the write was undone";
    } else {
      EXPECT_EQ(finished.status, 0) << finished.err;
      EXPECT_THAT(Leftovers(), IsEmpty());
      EXPECT_EQ(DestinationCount(), 11);
    }
  }
}

// The destination commits before the source's deletes do, so a source that cannot take them
// leaves records in both tables, which have arrived all the same.
TEST_P(SharedTables, AMoveFromAFolderOnAFullDiskCountsWhatArrived) {
  if (IsText()) GTEST_SKIP() << "a text file is not moved from";
  Prepare(1);
  Fill(*DestinationDatabase(), "D", 1, 20000);
  Fill(*engine_.OpenDatabase({home / "data.mdb"}), "M", 1, 0);
  Command command = CommandFor("[HIDE][RUN(MOVE)][CLOSE]");
  command.arguments.insert(command.arguments.begin(),
                           {"bash", "-c", R"(trap '' XFSZ; ulimit -f 1024; exec "$@")", "bash"});
  const Finished finished = test::Run(command);
  EXPECT_NE(finished.status, 0);
  const int64_t arrived =
      std::stoll(OutputOf({"sqlite3", home / "data.mdb", "select count(*) from M"}));
  EXPECT_GT(arrived, 0);
  EXPECT_GE(arrived + DestinationCount(), 20000) << "records in neither table";
  EXPECT_THAT(home.Read("QV.LOG"),
              HasSubstr(fmt::format("STATUS:Cancelled,RECORDS TRANSFERRED:{}\r", arrived)));
}

// Another program reads as many records as the header counts, and each where the header's sizes
// put it.
TEST_P(SharedTables, AKillJustAfterATableIsCutBackLeavesAHeaderThatFitsTheFile) {
  if (IsText()) GTEST_SKIP() << "a text file has no header";
  constexpr char kCheck[] = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
if sys.argv[1].endswith('.DBF'):
    count, header, size = struct.unpack('<IHH', data[4:12])
    print(len(data) >= header + count * size)
else:
    header, block = struct.unpack('<H', data[2:4])[0], data[5] * 1024
    count, used, blocks = struct.unpack('<IHH', data[6:14])
    print(len(data) >= header + blocks * block)
)";
  Prepare(1);
  ASSERT_NO_FATAL_FAILURE(KillWhileWriting());
  // The next writer undoes what that one did not commit.
  Command command = CommandFor("[HIDE][RUN(APPEND)][CLOSE]");
  command.environment["QV_KILL_AFTER_CUT"] = "/" + std::string(GetParam().file);
  const Finished killed = test::Run(Preloading(command, {TestBinDir() / "libkill_after_cut.so"}));
  ASSERT_EQ(killed.status, 128 + SIGKILL) << "the table was never cut";
  EXPECT_EQ(OutputOf({kPython, "-c", kCheck, File()}), "True\n");
}

INSTANTIATE_TEST_SUITE_P(EachKind, SharedTables, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
