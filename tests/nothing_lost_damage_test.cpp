// Runs of the built program that are killed, that fill the disk or that find the library locked
// lose no record, whatever kind of table they write: each source record is still in its source or
// has arrived whole in the destination, the records that the destination held before are still
// there, and the library and the tables open afterwards. No such run claims that it completed.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/database/engine.h"
#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/keyed_records.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"
#include "tests/support/postgres.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using enum db::FieldType;

// Enough for a run to last a while, and for its destination to outgrow a disk of a megabyte.
constexpr int kSourceRecords = 6000;
const std::vector<db::FieldDef> kFields = {{"ID", kLong, 4}, {"NAME", kText, 200}};

enum class Operation { kAppend, kMerge, kMove };
constexpr const char* kSetupNames[] = {"APPEND", "MERGE", "MOVE"};
const char* SetupName(Operation operation) { return kSetupNames[static_cast<int>(operation)]; }

// Says what one set lacks of the other, in place of printing thousands of records.
std::string Difference(const Records& got, const Records& wanted) {
  std::vector<int64_t> missing;
  std::vector<int64_t> extra;
  for (const Record& record : wanted) {
    if (!got.contains(record)) missing.push_back(record.first);
  }
  for (const Record& record : got) {
    if (!wanted.contains(record)) extra.push_back(record.first);
  }
  if (missing.empty() && extra.empty()) return "";
  return fmt::format("{} missing, from {}; {} not wanted, from {}", missing.size(),
                     missing.empty() ? 0 : missing[0], extra.size(), extra.empty() ? 0 : extra[0]);
}

std::string NameOf(int64_t id, char from) { return fmt::format("{}{:0>199}", from, id); }

Records SourceRecords(int count = kSourceRecords) {
  Records records;
  for (int id = 1; id <= count; ++id) records.emplace(id, NameOf(id, 's'));
  return records;
}

// Beyond the source's keys, and for a merge also some of them, to be changed.
Records EarlierRecords(Operation operation, int source_records = kSourceRecords) {
  Records records;
  for (int id = source_records + 1; id <= source_records + 50; ++id) {
    records.emplace(id, NameOf(id, 'e'));
  }
  if (operation == Operation::kMerge) {
    for (int id = 1; id < 100; id += 2) records.emplace(id, NameOf(id, 'e'));
  }
  return records;
}

struct Kind {
  const char* label;
  TableRow (*table)(const TempDir& home, const Postgres* server);
  bool keeps_earlier = true;        // a worksheet takes the place of the file that was there
  bool merges = true;               // only a table that can be sought takes a merge
  bool on_server = false;           // whose disk does not fill with the program's
  const char* transfer_type = "I";  // an export makes a worksheet that is not there
  const char* key = "PrimaryKey";   // the index that a merge seeks on
};

TableRow EngineTable(const TempDir& home, const Postgres*) {
  return DatabaseTable(home / "out.mdb", "D");
}
template <const char* kConnect, const char* kFile>
TableRow FileTable(const TempDir& home, const Postgres*) {
  return DatabaseTable(home.path(), kFile, kConnect);
}
TableRow ServerTable(const TempDir& home, const Postgres* server) {
  return DatabaseTable(home.Write("server.dsn", server->DataSource()), "D",
                       fmt::format("ODBC;UID={};PWD={}", Postgres::kUser, Postgres::kPassword));
}

constexpr char kDbase[] = "DBASE III;";
constexpr char kFoxPro[] = "FOXPRO 2.5;";
constexpr char kParadox[] = "PARADOX 4.X;";
constexpr char kExcel[] = "EXT;EXCEL";
constexpr char kLotus[] = "EXT;LOTUS";
constexpr char kDbf[] = "D.DBF";
constexpr char kDb[] = "D.DB";
constexpr char kXls[] = "d.xls";
constexpr char kWk1[] = "d.wk1";

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.label; }

const Kind kKinds[] = {
    {.label = "EngineTable", .table = EngineTable},
    {.label = "TextFile",
     .table = [](const TempDir& home, const Postgres*) { return TextTable(home / "d.txt"); },
     .merges = false},
    {.label = "Dbase", .table = FileTable<kDbase, kDbf>},
    {.label = "FoxPro", .table = FileTable<kFoxPro, kDbf>},
    {.label = "Paradox", .table = FileTable<kParadox, kDb>, .key = "D#PX"},
    {.label = "Worksheet",
     .table = FileTable<kExcel, kXls>,
     .keeps_earlier = false,
     .merges = false,
     .transfer_type = "E"},
    {.label = "Lotus",
     .table = FileTable<kLotus, kWk1>,
     .keeps_earlier = false,
     .merges = false,
     .transfer_type = "E"},
    {.label = "Postgres", .table = ServerTable, .merges = false, .on_server = true},
};

class NothingLost : public testing::TestWithParam<Kind>, public Installation {
 protected:
  void SetUp() override {
    if (GetParam().on_server) server_.emplace();
    Furnish();
    engine_.CreateDatabase(home / "data.mdb");
    builder_.library.Open(library());
    destination_ = GetParam().table(home, server_ ? &*server_ : nullptr);
    AddSetups();
    builder_.library.CloseSystemFiles();  // as another program would, it waits to be asked
  }

  // APPEND, MERGE and MOVE take the source S to the destination; BACK copies the destination to a
  // text file, through which the program shows what it holds.
  void AddSetups() {
    const TableRow source = DatabaseTable(home / "data.mdb", "S");
    for (const Operation operation : {Operation::kAppend, Operation::kMerge, Operation::kMove}) {
      SetupBuilder setup(builder_.library, SetupName(operation), GetParam().transfer_type);
      TableRow from = source;
      from.delete_after_update = operation == Operation::kMove;
      const TableRow added = setup.AddSource(from, kFields);
      const TableRow to = setup.AddDestination(destination_, kFields);
      setup.LinkSameNames(added, to);
      if (operation == Operation::kMerge) {
        setup.Relate(added, to, "U", {{"ID", "ID"}}, GetParam().key);
      } else {
        setup.Relate(added, to, "A");
      }
    }
    SetupBuilder back(builder_.library, "BACK", "E");
    const TableRow from = back.AddSource(destination_, kFields);
    const TableRow to = back.AddDestination(TextTable(home / "back.txt"), kFields);
    back.LinkSameNames(from, to);
    back.Relate(from, to, "O");
  }

  bool IsExternal() const { return !db::KindOf(destination_.database_connect).in_engine; }

  Records SourceRecords() const { return test::SourceRecords(source_records_); }
  Records EarlierRecords(Operation operation) const {
    return test::EarlierRecords(operation, source_records_);
  }

  std::shared_ptr<db::Database> OpenDestination() {
    return engine_.OpenDatabase({destination_.database_name, destination_.database_connect});
  }

  // The source holds every record; the destination those of before.
  void Prepare(Operation operation) {
    RemoveFile(home / "QV.LOG");
    Fill(*engine_.OpenDatabase({home / "data.mdb"}), "S", SourceRecords());
    const Records earlier = GetParam().keeps_earlier ? EarlierRecords(operation) : Records();
    if (destination_.database_connect.empty() && !IsFile(destination_.database_name)) {
      engine_.CreateDatabase(destination_.database_name);
    }
    if (IsExternal()) {
      RemoveFile(home / destination_.real_name);
      if (!earlier.empty()) WriteText(home / destination_.real_name, earlier);
    } else {
      Fill(*OpenDestination(), "D", earlier);
    }
  }

  void Fill(db::Database& database, const std::string& table, const Records& records) {
    FillKeyedTable(engine_, database, table, kFields, records);
  }

  static void WriteText(const std::string& file, const Records& records) {
    std::string text = "\"ID\",\"NAME\"\r\n";
    for (const auto& [id, name] : records) text += fmt::format("{},\"{}\"\r\n", id, name);
    ReplaceFile(file, text);
  }

  Records Source() { return KeyedRecords(*engine_.OpenDatabase({home / "data.mdb"}), "S"); }

  // As the program reads it back. A worksheet that was never closed is not there.
  Records Destination() {
    if (IsExternal() && !IsFile(home / destination_.real_name)) return {};
    const Finished back = Start("[HIDE][RUN(BACK)][CLOSE]");
    EXPECT_EQ(back.status, 0) << back.err;
    if (back.status != 0) ++unreadable_;
    return KeyedRecordsOfText(home.Read("back.txt"));
  }

  bool Completed(const Finished& finished) const {
    return finished.status == 0 || Contains(home.Read("QV.LOG"), "Completed");
  }

  // What any end of a run must leave. Answers the number of records in neither table.
  int ExpectNothingLost(Operation operation, const Finished& finished) {
    const bool completed = Completed(finished);
    const Records source = Source();
    const Records destination = Destination();
    const auto arrived = [&](const Record& record) { return destination.contains(record); };
    int lost = 0;
    for (const Record& record : SourceRecords()) {
      if (!source.contains(record) && !arrived(record)) ++lost;
    }
    EXPECT_EQ(lost, 0) << "records in neither table";
    if (operation != Operation::kMove) {
      EXPECT_EQ(Difference(source, SourceRecords()), "");
    }
    if (GetParam().keeps_earlier) {
      for (const auto& [id, name] : EarlierRecords(operation)) {
        EXPECT_TRUE(arrived({id, name}) ||
                    (id <= source_records_ && arrived({id, NameOf(id, 's')})))
            << "the earlier record " << id << " has gone";
      }
    }
    if (completed) {
      EXPECT_TRUE(std::ranges::all_of(SourceRecords(), arrived)) << "a run that completed";
      EXPECT_TRUE(operation != Operation::kMove || source.empty());
      if (!std::ranges::all_of(SourceRecords(), arrived)) ++false_successes_;
    }
    return lost;
  }

  // After a sync that failed, what it should have kept may be gone whatever the disk says later,
  // and a write that failed for want of space and went through when tried again is still news; so
  // a run does not complete when a write or sync of its tables fails. The library, the settings,
  // the run's log and the text file's note of its length hold none of the run's records.
  void ExpectFailedIfItsTablesFailed(const Finished& finished, bool completed) {
    for (const std::string_view failed :
         {"QUORVEL_FAIL: failed a sync of ", "QUORVEL_FAIL: failed a write of "}) {
      const size_t at = finished.err.find(failed);
      if (at == std::string::npos) continue;
      const std::string file(Split(finished.err.substr(at + failed.size()), "\n").front());
      const std::string name = Path(file).FileName();
      if (name.starts_with("default.mdb") || name.starts_with("QUORVL.INI") || name == "QV.LOG" ||
          Contains(name, ".appending")) {
        continue;
      }
      EXPECT_FALSE(completed) << "a run completed though " << failed.substr(14) << file;
      if (completed) ++false_successes_;
    }
  }

  // Each index file of a dBASE or FoxPro destination, as another program reads it: an entry for
  // each record, and each entry naming the record that holds its key. Answers whether it agreed.
  bool ExpectIndexesAgree() {
    constexpr char kCheck[] =
        "import struct, subprocess, sys\n"
        "table, index, tag = sys.argv[1:4]\n"
        "data = open(table, 'rb').read()\n"
        "count, header, size = struct.unpack_from('<IHH', data, 4)\n"
        "length = data[32 + 16]  # of the first field, the key\n"
        "keys = {}\n"
        "for number in range(1, count + 1):\n"
        "    at = header + (number - 1) * size\n"
        "    if data[at:at + 1] != b'*':\n"
        "        keys[number] = float(data[at + 1:at + 1 + length].decode().strip())\n"
        "dump = subprocess.run(['index_dump', '--type=num', '--tag=' + tag, index],\n"
        "                      capture_output=True, text=True)\n"
        "entries = [line.rsplit(' ', 1) for line in dump.stdout.splitlines() if line.strip()]\n"
        "wrong = [e for e in entries if keys.get(int(e[1])) != float(e[0])]\n"
        "print(len(entries), 'entries for', len(keys), 'records,', len(wrong), 'wrong', "
        "wrong[:3],\n"
        "      dump.stderr[:200])\n";
    bool agreed = true;
    int indexes = 0;
    for (const std::string& name : ListFiles(home.path())) {
      const std::string extension = Upper(Path(name).Extension());
      if (extension != "NDX" && extension != "MDX" && extension != "CDX") continue;
      const std::string verdict = OutputOf(
          {kPython, "-c", kCheck, home / destination_.real_name, home / name, "PRIMARYKEY"});
      const std::vector<std::string> words = Split(verdict, " ");
      const bool agrees = words.size() > 6 && words[0] == words[3] && words[5] == "0";
      EXPECT_TRUE(agrees) << name << ": " << verdict;
      agreed &= agrees;
      ++indexes;
    }
    // The table was made with its key's index, which a cut must not take away.
    const bool has_index =
        destination_.database_connect == kDbase || destination_.database_connect == kFoxPro;
    if (has_index) {
      EXPECT_EQ(indexes, 1) << "the table's index has gone";
    }
    return agreed && (!has_index || indexes == 1);
  }

  // The primary index of a Paradox destination, as another program reads it: its leaves name each
  // block of records once, by the block's first key and count, and so lead to every record.
  bool ExpectPrimaryIndexAgrees() {
    constexpr char kCheck[] =
        "import struct, sys\n"
        "table, index = (open(f, 'rb').read() for f in sys.argv[1:3])\n"
        "record_size, header, block_kb, records = struct.unpack_from('<HHxBI', table, 0)\n"
        "entry_size, index_header = struct.unpack_from('<HH', index, 0)\n"
        "def leaves(block, level):\n"
        "    start = index_header + (block - 1) * index[5] * 1024\n"
        "    for at in range(0, struct.unpack_from('<H', index, start + 4)[0] + 1, entry_size):\n"
        "        entry = index[start + 6 + at:start + 6 + at + entry_size]\n"
        "        below = struct.unpack_from('>H', entry, entry_size - 6)[0] ^ 0x8000\n"
        "        yield from leaves(below, level - 1) if level > 1 else [entry]\n"
        "indexed, wrong = 0, 0\n"
        "for entry in leaves(struct.unpack_from('<H', index, 0x1E)[0], index[0x20]):\n"
        "    key = entry[:entry_size - 6]\n"
        "    block, count = (struct.unpack_from('>H', entry, entry_size - n)[0] ^ 0x8000\n"
        "                    for n in (6, 4))\n"
        "    start = header + (block - 1) * block_kb * 1024\n"
        "    held = struct.unpack_from('<h', table, start + 4)[0] // record_size + 1\n"
        "    first = table[start + 6:start + 6 + len(key)]\n"
        "    wrong += held != count or first != key\n"
        "    indexed += count\n"
        "print(indexed, 'indexed of', records, 'records,', wrong, 'wrong')\n";
    const std::string verdict = OutputOf({kPython, "-c", kCheck, home / destination_.real_name,
                                          (home / Path(destination_.real_name).Stem()) + ".PX"});
    const std::vector<std::string> words = Split(verdict, " ");
    const bool agrees = words.size() > 5 && words[0] == words[3] && words[5] == "0";
    EXPECT_TRUE(agrees) << verdict;
    return agrees;
  }

  // A merge that is run again finds, by the index, each record that the killed one wrote.
  void ExpectMergedAgainOnce() {
    const Finished again = test::Run(RunOf(Operation::kMerge));
    ASSERT_EQ(again.status, 0) << again.err;
    Records merged = SourceRecords();
    for (const Record& record : EarlierRecords(Operation::kMerge)) {
      if (record.first > source_records_) merged.insert(record);
    }
    EXPECT_EQ(Difference(Destination(), merged), "");
    EXPECT_EQ(Split(home.Read("back.txt"), "\r\n").size(), merged.size() + 2) << "one line each";
  }

  // A run that failed says so, by its exit status and in its log.
  void ExpectFailed(const Finished& finished) {
    EXPECT_NE(finished.status, 0) << finished.err;
    EXPECT_THAT(home.Read("QV.LOG"), testing::Not(testing::HasSubstr("Completed")));
  }

  static Command OnFullDisk(Command command) {
    command.arguments.insert(command.arguments.begin(),
                             {"bash", "-c", R"(trap '' XFSZ; ulimit -f 1024; exec "$@")", "bash"});
    return command;
  }

  // When the run has begun its log, or the program has ended.
  Clock::time_point AwaitLog(Child& child) const {
    Eventually([&] { return Contains(home.Read("QV.LOG"), "START,") || !child.IsRunning(); });
    return Clock::now();
  }

  Command RunOf(Operation operation) const {
    return CommandFor(fmt::format("[HIDE][RUN({})][CLOSE]", SetupName(operation)));
  }

  int source_records_ = kSourceRecords;
  int unreadable_ = 0;  // destinations that the program could not read back
  // Runs that said they completed without every record on the disk, or though a write or sync of
  // their tables failed.
  int false_successes_ = 0;
  db::Engine engine_;
  std::optional<Postgres> server_;
  LibraryFixture builder_;
  TableRow destination_;
};

TEST_P(NothingLost, AKilledRunLeavesEachRecordInItsSourceOrItsDestination) {
  Prepare(Operation::kAppend);
  Child whole_run(RunOf(Operation::kAppend));
  const Clock::time_point begun = AwaitLog(whole_run);
  const Finished whole = whole_run.Wait();
  const Clock::duration length = Clock::now() - begun;
  ASSERT_EQ(whole.status, 0) << whole.err;
  ExpectNothingLost(Operation::kAppend, whole);

  std::mt19937 seeds(20261229);
  for (const Operation operation : {Operation::kAppend, Operation::kMerge, Operation::kMove}) {
    for (int kill = 0; kill < 3; ++kill) {
      const auto moment = std::chrono::duration_cast<Clock::duration>(
          length * std::uniform_real_distribution(0.0, 1.0)(seeds));
      SCOPED_TRACE(
          fmt::format("{} killed {} ms into its run", SetupName(operation),
                      std::chrono::duration_cast<std::chrono::milliseconds>(moment).count()));
      Prepare(operation);
      Child child(RunOf(operation));
      std::this_thread::sleep_until(AwaitLog(child) + moment);
      child.Signal(SIGKILL);
      const Finished killed = child.Wait();
      // A merge where it cannot seek is refused before it writes.
      if (operation == Operation::kMerge && !GetParam().merges) ExpectFailed(killed);
      ExpectNothingLost(operation, killed);
      if (operation == Operation::kMerge && GetParam().merges) ExpectMergedAgainOnce();
      if (operation != Operation::kMove) continue;
      // What is left is moved by running the setup again, unless a key that both tables hold
      // stops it, or the worksheet that the first run saved, which cannot be appended to.
      RemoveFile(home / "QV.LOG");
      ExpectNothingLost(operation, test::Run(RunOf(operation)));
    }
  }
}

// Our database copies its write-ahead log back on a thread of its own once the log holds 1,024
// pages. A run long enough for that is killed just as the thread begins to write the file itself,
// which the run only ever appends to the log, and then a few milliseconds later.
TEST_P(NothingLost, AKillWhileTheLogIsCopiedBackLosesNothing) {
  if (!destination_.database_connect.empty()) GTEST_SKIP() << "only our own database has the log";
  source_records_ = 24'000;  // some 1,700 pages of the log
  const std::string file = destination_.database_name;
  const auto written = [&] { return std::filesystem::last_write_time(file); };
  for (const Operation operation : {Operation::kAppend, Operation::kMove}) {
    for (const auto delay : {0ms, 3ms, 10ms}) {
      SCOPED_TRACE(fmt::format("{} killed {} ms into a copy", SetupName(operation), delay.count()));
      Prepare(operation);
      const auto before = written();
      Child child(RunOf(operation));
      AwaitLog(child);
      Eventually([&] { return written() != before || !child.IsRunning(); }, 120s);
      ASSERT_TRUE(child.IsRunning()) << "the run ended before its log was copied back";
      EXPECT_GE(std::filesystem::file_size(file + "-wal"), 1024 * 4096) << "not the thread's copy";
      std::this_thread::sleep_for(delay);
      child.Signal(SIGKILL);
      ExpectNothingLost(operation, child.Wait());
      EXPECT_EQ(OutputOf({"sqlite3", file, "pragma integrity_check"}), "ok\n");
    }
  }
}

// Every write, sync and rename of the program's own files can be made to fail (the failure seam of
// the system folder): a run is cut at points spread over all the writes of a whole run, by a full
// disk, by a faulty disk, or by a power cut that loses what was not yet synced.
TEST_P(NothingLost, ARunCutAtAnyWriteLosesNothing) {
  if (GetParam().on_server) GTEST_SKIP() << "the server's files are not ours";
  constexpr int kWriteCuts = 5;
  constexpr int kSyncCuts = 2;
  int cuts = 0;
  int lost = 0;
  int disagreeing = 0;  // indexes that another program reads otherwise than the table
  for (const Operation operation : {Operation::kAppend, Operation::kMove}) {
    Prepare(operation);
    Command counted = RunOf(operation);
    counted.environment["QUORVEL_FAIL_COUNTS"] = home / "counts";
    RemoveFile(home / "counts");
    ASSERT_EQ(test::Run(counted).status, 0);
    std::map<std::string, int64_t> made;
    for (const std::string& line : Split(home.Read("counts"), "\n")) {
      const std::vector<std::string> words = Split(line, " ");
      if (words.size() == 2)
        made[words[0]] = std::max<int64_t>(made[words[0]], std::stoll(words[1]));
    }
    ASSERT_GT(made["write"], 0);

    // Evenly spread, the last among them; every one of a few.
    const auto spread = [](int64_t count, int cuts) {
      std::set<int64_t> points;
      for (int cut = 1; cut <= cuts && count > 0; ++cut)
        points.insert(1 + (count - 1) * cut / cuts);
      return points;
    };
    std::vector<std::string> plans;
    for (const int64_t at : spread(made["write"], kWriteCuts)) {
      plans.push_back(fmt::format("write:{}", at));
      plans.push_back(fmt::format("power:{}", at));
    }
    for (const int64_t at : spread(made["sync"], kSyncCuts)) {
      plans.push_back(fmt::format("sync:{}", at));
    }
    if (made["rename"] > 0) plans.push_back("rename:1");
    plans.push_back("power:end");  // what a run that completed leaves is on the disk
    for (const std::string& plan : plans) {
      SCOPED_TRACE(
          fmt::format("{} cut at {} of {} writes", SetupName(operation), plan, made["write"]));
      Prepare(operation);
      Command command = RunOf(operation);
      command.environment["QUORVEL_FAIL"] = plan;
      const Finished finished = test::Run(command);
      const bool completed = Completed(finished);
      lost += ExpectNothingLost(operation, finished);
      ExpectFailedIfItsTablesFailed(finished, completed);
      if (!ExpectIndexesAgree()) ++disagreeing;
      if (destination_.database_connect == kParadox && !ExpectPrimaryIndexAgrees()) ++disagreeing;
      ++cuts;
    }
  }
  std::printf(
      "%s: %d cut points, %d records lost, %d destinations unreadable, %d false successes, "
      "%d indexes that disagree\n",
      GetParam().label, cuts, lost, unreadable_, false_successes_, disagreeing);
}

TEST_P(NothingLost, ARunThatFillsTheDiskFailsAndLosesNothing) {
  for (const Operation operation : {Operation::kAppend, Operation::kMerge, Operation::kMove}) {
    SCOPED_TRACE(SetupName(operation));
    Prepare(operation);
    const Finished finished = test::Run(OnFullDisk(RunOf(operation)));
    if (!GetParam().on_server || operation == Operation::kMove) ExpectFailed(finished);
    ExpectNothingLost(operation, finished);
  }
}

// A writer leaves the library to be read, and the run goes on without stamping its destination. A
// program that holds the library alone lets the run read nothing, so the run fails.
TEST_P(NothingLost, ARunThatFindsTheLibraryLockedFailsOrCompletesWhole) {
  struct Lock {
    const char* pragma;
    bool fails;
  };
  for (const Lock& lock : {Lock{"", false}, Lock{"pragma locking_mode = exclusive;", true}}) {
    SCOPED_TRACE(lock.pragma);
    Prepare(Operation::kMove);
    HeldDatabase holder(library(), lock.pragma, "delete from qvDeletedTables;");
    ASSERT_TRUE(holder.Holds()) << holder.Why();
    const Finished finished = test::Run(RunOf(Operation::kMove));
    if (lock.fails) ExpectFailed(finished);
    holder.Release();
    ExpectNothingLost(Operation::kMove, finished);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, NothingLost, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
