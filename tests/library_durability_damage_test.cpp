// The library and the settings file under a failing disk: every write, sync and rename of the
// program can be made to fail, or the power to go there (the failure seam of the system folder).
// Whatever the cut, the library opens and keeps every setup, a request of the settings file is
// carried out or still there, and nothing that failed says it succeeded.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "main/library/library_updates.h"
#include "platform/system/failure_seam.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/forked.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/oldest_library.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// How many writes, syncs, renames and unlinks a process had made, as QUORVEL_FAIL_COUNTS leaves
// them.
struct Counts {
  int64_t write = 0;
  int64_t sync = 0;
  int64_t rename = 0;
  int64_t unlink = 0;
};

Counts ReadCounts(const std::string& file) {
  std::map<std::string, int64_t> made;
  for (const std::string& line : Split(ReadFile(file), "\n")) {
    const std::vector<std::string> words = Split(line, " ");
    if (words.size() == 2) made[words[0]] = std::stoll(words[1]);
  }
  return {made["write"], made["sync"], made["rename"], made["unlink"]};
}

// The plans that cut what a process does between two counts: each write up to `most` of them,
// evenly spread with the last among them, by a full disk and by a power cut; the syncs, renames and
// unlinks the same; and a power cut once the process has ended.
std::vector<std::string> PlansBetween(const Counts& from, const Counts& to, int most) {
  const auto spread = [&](int64_t first, int64_t last) {
    std::set<int64_t> points;
    const int64_t count = last - first;
    const int64_t cuts = std::min<int64_t>(most, count);
    for (int64_t cut = 1; cut <= cuts; ++cut) points.insert(first + 1 + (count - 1) * cut / cuts);
    return points;
  };
  std::vector<std::string> plans;
  for (const int64_t at : spread(from.write, to.write)) {
    plans.push_back(fmt::format("write:{}", at));
    plans.push_back(fmt::format("power:{}", at));
  }
  for (const int64_t at : spread(from.sync, to.sync)) plans.push_back(fmt::format("sync:{}", at));
  for (const int64_t at : spread(from.rename, to.rename))
    plans.push_back(fmt::format("rename:{}", at));
  for (const int64_t at : spread(from.unlink, to.unlink))
    plans.push_back(fmt::format("unlink:{}", at));
  plans.push_back("power:end");
  return plans;
}

// What the plan made fail, as the seam tells it on the standard error; empty for a power cut.
std::string FailedFile(const std::string& err) {
  for (const std::string_view failed :
       {"QUORVEL_FAIL: failed a sync of ", "QUORVEL_FAIL: failed a write of ",
        "QUORVEL_FAIL: failed a rename to ", "QUORVEL_FAIL: failed an unlink of "}) {
    const size_t at = err.find(failed);
    if (at != std::string::npos) return Split(err.substr(at + failed.size()), "\n").front();
  }
  return "";
}

// Read by another reader than ours: whether the file is a sound database, and what it holds.
std::string IntegrityOf(const std::string& file) {
  const Finished checked = Run({.arguments = {"sqlite3", file, "pragma integrity_check"}});
  return checked.out + checked.err;
}

// The setups, their tables and their fields, by the columns that every form of the library has.
std::string SetupsIn(const std::string& file) {
  return OutputOf({"sqlite3", file,
                   "select 'setup', setupid, SetupName from qvSetupHeader order by 2;"
                   "select 'table', setupid, table_id, table_name from qvTables order by 3;"
                   "select 'source', setupid, field_order, field_name from qvSourceDetail "
                   "order by 2, 3;"
                   "select 'destination', setupid, field_order, field_name from qvDestnDetail "
                   "order by 2, 3;"
                   "select 'relations', count(*) from qvRelationships;"
                   "select 'conditions', count(*) from qvConditions;"});
}

// Every row of every table, in an order that no rebuilding of a table changes.
std::string ContentOf(const std::string& file) {
  constexpr char kDump[] =
      "import sqlite3, sys\n"
      "db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
      "for (name,) in db.execute(\"select name from sqlite_schema where type = 'table' "
      "order by name\"):\n"
      "    rows = sorted(repr(row) for row in db.execute(f'select * from \"{name}\"'))\n"
      "    columns = [c[1] for c in db.execute(f'pragma table_info(\"{name}\")')]\n"
      "    print(name, columns, len(rows), hash(tuple(rows)))\n";
  const Finished dumped =
      Run({.arguments = {kPython, "-c", kDump, file}, .environment = {{"PYTHONHASHSEED", "0"}}});
  return dumped.out + dumped.err;
}

// ---------------------------------------------------------------------------------------------
// A one-shot request of the settings file, carried out at a start.

class RequestAtStart : public testing::Test, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    other_ = home / "other.mdb";
    fs::copy_file(library(), other_);
    fs::copy_file(library(), home / "pristine.mdb");
    // Without the note of the 3-D look, which nothing reads back, each write of the file counts.
    Profile ini(home / "QUORVL.INI");
    ini.Set("DEFAULTS", "3DForms", "OFF");
    ini.Save();
  }

  void Prepare() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      RemoveFile(library() + suffix);
    }
    fs::copy_file(home / "pristine.mdb", library());
    RemoveFile(home / "ERROR.LOG");
    Profile ini(home / "QUORVL.INI");
    ini.Set("DEFAULTS", "CopySetup1", other_ + ",SAMPLE,COPIED");
    ini.Save();
  }

  bool Requested() { return !Profile(home / "QUORVL.INI").Get("DEFAULTS", "CopySetup1").empty(); }
  bool Copied() { return Contains(SetupsIn(library()), "|COPIED\n"); }

  std::string other_;
};

TEST_F(RequestAtStart, ACutLeavesTheCopyInTheLibraryOrTheRequestInTheSettings) {
  constexpr char kStart[] = "[HIDE][CLOSE]";
  Prepare();
  Command counted = CommandFor(kStart);
  counted.environment["QUORVEL_FAIL_COUNTS"] = home / "counts";
  const Finished whole = test::Run(counted);
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_TRUE(Copied() && !Requested());

  int cuts = 0;
  int false_successes = 0;
  const Counts made = ReadCounts(home / "counts");
  for (const std::string& plan : PlansBetween({}, made, 1000)) {
    SCOPED_TRACE(plan);
    Prepare();
    Command command = CommandFor(kStart);
    command.environment["QUORVEL_FAIL"] = plan;
    const Finished finished = test::Run(command);
    ++cuts;
    EXPECT_EQ(IntegrityOf(library()), "ok\n");
    EXPECT_TRUE(Copied() || Requested()) << "the request has gone without its copy";
    if (const std::string failed = FailedFile(finished.err); !failed.empty()) {
      EXPECT_NE(finished.status, 0) << "nobody was told that " << failed << " failed";
      if (finished.status == 0) ++false_successes;
    }
    if (finished.status == 0) {
      EXPECT_TRUE(Copied() && !Requested()) << finished.err;
    }
  }
  std::printf("a start with a request: %d cut points, %d false successes\n", cuts, false_successes);
}

// ---------------------------------------------------------------------------------------------
// The library's upkeep: its upgrade, its compaction, its backup and its repair, of a library that
// was closed, or that a killed program left with commits in its log.

enum class Upkeep { kUpgrade, kCompaction, kBackup, kRepair };

struct UpkeepKind {
  const char* label;
  Upkeep upkeep;
  bool after_kill = false;
};

void PrintTo(const UpkeepKind& kind, std::ostream* out) { *out << kind.label; }

// Under the sanitizers each process costs several times as much, and what they look for is a fault
// of memory on the paths that a cut takes, for which a third of the points will do; the release
// build tries them all.
#ifdef __SANITIZE_ADDRESS__
constexpr int kMostCutsOfAKind = 10;
#else
constexpr int kMostCutsOfAKind = 30;
#endif

constexpr char kSucceeded[] = "\nsaid it succeeded";
constexpr char kFailed[] = "\nsaid it failed";

// In the process that the sweep starts: carries out the upkeep on the library with the seam's plan,
// and says on the standard output what the upkeep said. What the fixture writes first is not cut:
// the counts of it are put aside as the upkeep begins.
[[noreturn]] void CarryOut(Upkeep upkeep, const std::string& file) {
  bool succeeded = false;
  {
    LibraryFixture fixture;
    Library& library = fixture.library;
    library.CloseSystemFiles();
    if (const char* counts = std::getenv("QUORVEL_FAIL_COUNTS")) {
      fs::copy_file(counts, std::string(counts) + "-begun");
    }
    library.gLibraryFile = file;
    fixture.user.answers = {Answer::kYes};
    switch (upkeep) {
      case Upkeep::kUpgrade:
        library.Open(file);
        succeeded = LibraryUpdates(library);
        break;
      case Upkeep::kCompaction:
      case Upkeep::kBackup:
        try {
          library.Open(file);
          library.OpenSystemFiles();
          if (upkeep == Upkeep::kCompaction) {
            library.Compact();
          } else {
            library.BackUp(Path(file).Parent() / "copy.mdb");
          }
          succeeded = true;
        } catch (const Error& error) {
          std::fprintf(stderr, "%s\n", error.what());
        }
        break;
      case Upkeep::kRepair:
        succeeded = library.RepairLibrary("");
        break;
    }
  }
  std::printf("%s", succeeded ? kSucceeded : kFailed);
  std::fflush(stdout);
  seam::PowerCutAtTheEnd();
  std::_Exit(EXIT_SUCCESS);
}

void AddSetup(Library& library, const Path& home, const char* name) {
  const std::vector<db::FieldDef> fields = {{"ID", db::FieldType::kLong, 4},
                                            {"NAME", db::FieldType::kText, 50},
                                            {"SINCE", db::FieldType::kDate, 8}};
  SetupBuilder setup(library, name);
  const TableRow source = setup.AddSource(DatabaseTable((home / "data.mdb").text(), "S"), fields);
  const TableRow destination = setup.AddDestination(TextTable(home / "d.txt"), fields);
  setup.LinkSameNames(source, destination);
  setup.Relate(source, destination, "A");
  setup.AddCondition(source, "ID", ">", "10");
}

// Three setups, of which one is deleted again, so that a compaction has something to take away.
void AddSetups(Library& library, const Path& home) {
  for (const char* name : {"FIRST", "SECOND", "GONE"}) AddSetup(library, home, name);
  library.SetupDeleteRows(library.tblSetupHeader.Get({{&SetupRow::setup_name, "GONE"}}).setup_id);
}

// A program that saves a setup and is killed before it closes the library: the setup is only in
// the library's log.
void SaveAndBeKilled(const std::string& file) {
  LibraryFixture fixture;  // made here, where it is also cleaned up
  Library& library = fixture.library;
  library.CloseSystemFiles();
  Forked program([&] {
    library.gLibraryFile = file;
    library.Open(file);
    library.OpenSystemFiles();
    AddSetup(library, fixture.home.path(), "LAST");
    kill(getpid(), SIGKILL);
  });
  ASSERT_EQ(program.Wait(), 128 + SIGKILL);
  ASSERT_GT(FileSize(file + "-wal"), 0);
}

// The pages of which the file's log holds a newer copy, by its frames: a 24-byte header, the first
// 4 bytes the page's number, before each page.
std::set<size_t> PagesInLog(const std::string& file, size_t page_size) {
  std::set<size_t> pages;
  if (!IsFile(file + "-wal")) return pages;
  const std::string log = ReadFile(file + "-wal");
  for (size_t frame = 32; frame + 24 + page_size <= log.size(); frame += 24 + page_size) {
    size_t number = 0;
    for (size_t at = frame; at < frame + 4; ++at) number = number << 8 | uint8_t(log[at]);
    pages.insert(number);
  }
  return pages;
}

// Some bytes of the page `number` made nonsense, as a failing disk leaves them.
void Damage(const std::string& file, size_t number) {
  std::string bytes = ReadFile(file);
  const size_t page = (number - 1) * 4096;
  for (size_t at = page + 8; at < page + 1024 && at < bytes.size(); ++at) bytes[at] = '\xA5';
  ReplaceFile(file, bytes);
}

class LibraryUpkeep : public testing::TestWithParam<UpkeepKind> {
 protected:
  void SetUp() override {
    {
      LibraryFixture maker;
      AddSetups(maker.library, maker.home.path());
      if (GetParam().upkeep == Upkeep::kUpgrade) MakeOldest(maker.library);
      maker.library.SyncSystemFiles();
      maker.library.CloseSystemFiles();
      fs::copy_file(maker.home / "default.mdb", pristine_);
    }
    if (GetParam().after_kill) SaveAndBeKilled(pristine_);
    if (GetParam().upkeep == Upkeep::kRepair) DamageAPageInUse();
  }

  // A page from the middle on that the log holds no newer copy of, and that the library still
  // uses, or no reader would see the damage. Each try is made on the copy that Restore makes,
  // since another reader copies the log back into the file that it checks.
  void DamageAPageInUse() {
    const std::set<size_t> in_log = PagesInLog(pristine_, 4096);
    const size_t pages = static_cast<size_t>(FileSize(pristine_)) / 4096;
    for (size_t number = pages / 2 + 1; number <= pages; ++number) {
      if (in_log.contains(number)) continue;
      Restore();
      Damage(library_, number);
      if (IntegrityOf(library_) == "ok\n") continue;
      Damage(pristine_, number);
      return;
    }
    FAIL() << "no page to damage";
  }

  // The library as it was before the upkeep, with its log, and nothing that an earlier one left
  // beside it.
  void Restore() {
    for (const std::string& name : ListFiles(folder_.path())) {
      if (!name.starts_with("pristine.mdb")) RemoveFile(folder_ / name);
    }
    if (IsFile(pristine_ + "-wal")) fs::copy_file(pristine_ + "-wal", library_ + "-wal");
    fs::copy_file(pristine_, library_);
  }

  // The damaged library as it was, what a repair that did not finish leaves: the same file once
  // its log is copied back into it, which a repair may have begun to do.
  bool AsItWas() const { return Settled(library_) == Settled(pristine_); }

  // The file's bytes once another reader has copied its log back into a copy of it.
  static std::string Settled(const std::string& file) {
    const TempDir scratch;
    const std::string copy = scratch / "settled.mdb";
    if (IsFile(file + "-wal")) fs::copy_file(file + "-wal", copy + "-wal");
    fs::copy_file(file, copy);
    test::Run({.arguments = {"sqlite3", copy, "pragma wal_checkpoint(truncate)"}});
    return ReadFile(copy);
  }

  // The file that the upkeep makes: the library itself, or its backup.
  std::string Made() const { return GetParam().upkeep == Upkeep::kBackup ? copy_ : library_; }

  Finished CarryOutUnder(const std::string& plan) {
    Command command{.arguments = {"/proc/self/exe", "--gtest_filter=UpkeepUnderASeam.*"}};
    command.environment["UPKEEP_LIBRARY"] = library_;
    command.environment["UPKEEP"] = std::to_string(static_cast<int>(GetParam().upkeep));
    // A power cut ends the process before its fixture's home is taken away.
    command.environment["TMPDIR"] = folder_.path();
    if (plan.empty()) {
      command.environment["QUORVEL_FAIL_COUNTS"] = folder_ / "counts";
    } else {
      command.environment["QUORVEL_FAIL"] = plan;
    }
    return test::Run(command);
  }

  TempDir folder_;
  const std::string pristine_ = folder_ / "pristine.mdb";
  const std::string library_ = folder_ / "library.mdb";
  const std::string copy_ = folder_ / "copy.mdb";
};

TEST_P(LibraryUpkeep, ACutLeavesEverySetupAndNeverSaysItSucceeded) {
  Restore();
  const std::string setups_before = SetupsIn(library_);
  Restore();
  const Finished whole = CarryOutUnder("");
  ASSERT_THAT(whole.out, testing::EndsWith(kSucceeded)) << whole.err;
  const std::string content_after = ContentOf(Made());
  const std::string setups_after = SetupsIn(Made());
  ASSERT_THAT(setups_after, HasSubstr("|SECOND\n"));
  if (GetParam().after_kill) {
    ASSERT_THAT(setups_after, HasSubstr("|LAST\n"));
  }
  const Counts begun = ReadCounts(folder_ / "counts-begun");
  const Counts ended = ReadCounts(folder_ / "counts");

  int cuts = 0;
  int unreadable = 0;
  int lost = 0;
  int false_successes = 0;
  for (const std::string& plan : PlansBetween(begun, ended, kMostCutsOfAKind)) {
    SCOPED_TRACE(plan);
    Restore();
    const Finished finished = CarryOutUnder(plan);
    ++cuts;
    const bool succeeded = finished.out.ends_with(kSucceeded);
    const std::string failed = FailedFile(finished.err);
    if (!failed.empty()) {
      EXPECT_FALSE(succeeded) << "though " << failed << " failed";
      if (succeeded) ++false_successes;
    }
    if (succeeded) {
      EXPECT_EQ(ContentOf(Made()), content_after) << "a success that was not kept";
      if (ContentOf(Made()) != content_after) ++false_successes;
    }
    // A backup that is there holds the whole library.
    if (GetParam().upkeep == Upkeep::kBackup && IsFile(copy_)) {
      EXPECT_EQ(ContentOf(copy_), content_after) << "a backup that misses commits";
      if (ContentOf(copy_) != content_after) ++lost;
    }
    // A repair that did not finish leaves the damaged file as it was; anything else opens.
    if (GetParam().upkeep != Upkeep::kRepair || !AsItWas()) {
      EXPECT_EQ(IntegrityOf(library_), "ok\n");
      if (IntegrityOf(library_) != "ok\n") ++unreadable;
      const std::string setups = SetupsIn(library_);
      EXPECT_TRUE(setups == setups_before || setups == setups_after) << setups;
    }
    // And the upkeep, carried out again, gives what it would have given without the cut.
    const Finished again = CarryOutUnder("");
    EXPECT_THAT(again.out, testing::EndsWith(kSucceeded)) << again.err;
    EXPECT_EQ(ContentOf(Made()), content_after);
    if (ContentOf(Made()) != content_after) ++lost;
  }
  std::printf("%s: %d cut points, %d libraries lost a setup, %d unreadable, %d false successes\n",
              GetParam().label, cuts, lost, unreadable, false_successes);
}

// The process that the sweep starts, without the sweep's fixture: each start would otherwise make
// the library to be kept again, and leave its folder behind.
TEST(UpkeepUnderASeam, CarriesOutTheUpkeepOnTheLibraryItIsGiven) {
  const char* file = std::getenv("UPKEEP_LIBRARY");
  const char* upkeep = std::getenv("UPKEEP");
  if (!file || !upkeep) GTEST_SKIP() << "started by the sweep of the library's upkeep";
  CarryOut(static_cast<Upkeep>(std::atoi(upkeep)), file);
}

INSTANTIATE_TEST_SUITE_P(EachKind, LibraryUpkeep,
                         testing::Values(UpkeepKind{"Upgrade", Upkeep::kUpgrade},
                                         UpkeepKind{"Compaction", Upkeep::kCompaction},
                                         UpkeepKind{"Repair", Upkeep::kRepair},
                                         UpkeepKind{"CompactionAfterKill", Upkeep::kCompaction,
                                                    /*after_kill=*/true},
                                         UpkeepKind{"BackupAfterKill", Upkeep::kBackup,
                                                    /*after_kill=*/true},
                                         UpkeepKind{"RepairAfterKill", Upkeep::kRepair,
                                                    /*after_kill=*/true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
