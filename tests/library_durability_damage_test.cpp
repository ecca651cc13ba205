// The library and the settings file under a failing disk: every write, sync and rename of the
// program can be made to fail, or the power to go there (the failure seam of the system folder).
// Whatever the cut, the library opens and keeps every setup, a request of the settings file is
// carried out or still there, and nothing that failed says it succeeded.

#include <fmt/format.h>
#include <gmock/gmock.h>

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
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/oldest_library.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// How many writes, syncs and renames a process had made, as QUORVEL_FAIL_COUNTS leaves them.
struct Counts {
  int64_t write = 0;
  int64_t sync = 0;
  int64_t rename = 0;
};

Counts ReadCounts(const std::string& file) {
  std::map<std::string, int64_t> made;
  for (const std::string& line : Split(ReadFile(file), "\n")) {
    const std::vector<std::string> words = Split(line, " ");
    if (words.size() == 2) made[words[0]] = std::stoll(words[1]);
  }
  return {made["write"], made["sync"], made["rename"]};
}

// The plans that cut what a process does between two counts: each write up to `most` of them,
// evenly spread with the last among them, by a full disk and by a power cut; the syncs and renames
// the same; and a power cut once the process has ended.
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
  plans.push_back("power:end");
  return plans;
}

// What the plan made fail, as the seam tells it on the standard error; empty for a power cut.
std::string FailedFile(const std::string& err) {
  for (const std::string_view failed :
       {"QUORVEL_FAIL: failed a sync of ", "QUORVEL_FAIL: failed a write of ",
        "QUORVEL_FAIL: failed a rename to "}) {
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
// The library's upkeep: its upgrade, its compaction and its repair.

enum class Upkeep { kUpgrade, kCompaction, kRepair };

struct UpkeepKind {
  const char* label;
  Upkeep upkeep;
};

void PrintTo(const UpkeepKind& kind, std::ostream* out) { *out << kind.label; }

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
        try {
          library.Open(file);
          library.OpenSystemFiles();
          library.Compact();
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

// Three setups, of which one is deleted again, so that a compaction has something to take away.
void AddSetups(Library& library, const Path& home) {
  const std::vector<db::FieldDef> fields = {{"ID", db::FieldType::kLong, 4},
                                            {"NAME", db::FieldType::kText, 50},
                                            {"SINCE", db::FieldType::kDate, 8}};
  for (const char* name : {"FIRST", "SECOND", "GONE"}) {
    SetupBuilder setup(library, name);
    const TableRow source = setup.AddSource(DatabaseTable((home / "data.mdb").text(), "S"), fields);
    const TableRow destination = setup.AddDestination(TextTable(home / "d.txt"), fields);
    setup.LinkSameNames(source, destination);
    setup.Relate(source, destination, "A");
    setup.AddCondition(source, "ID", ">", "10");
  }
  library.SetupDeleteRows(library.tblSetupHeader.Get({{&SetupRow::setup_name, "GONE"}}).setup_id);
}

// Some bytes of a page in the middle of the file made nonsense, as a failing disk leaves them.
void Damage(const std::string& file) {
  std::string bytes = ReadFile(file);
  const size_t page = bytes.size() / 4096 / 2 * 4096;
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
    if (GetParam().upkeep == Upkeep::kRepair) {
      Damage(pristine_);
      ASSERT_NE(IntegrityOf(pristine_), "ok\n");
    }
  }

  // The library as it was before the upkeep, and nothing that an earlier one left beside it.
  void Restore() {
    for (const std::string& name : ListFiles(folder_.path())) {
      if (name != "pristine.mdb") RemoveFile(folder_ / name);
    }
    fs::copy_file(pristine_, library_);
  }

  Finished CarryOutUnder(const std::string& plan) {
    Command command{.arguments = {"/proc/self/exe", "--gtest_filter=EachKind/LibraryUpkeep.*/" +
                                                        std::string(GetParam().label)}};
    command.environment["UPKEEP_LIBRARY"] = library_;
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
};

TEST_P(LibraryUpkeep, ACutLeavesEverySetupAndNeverSaysItSucceeded) {
  if (const char* file = std::getenv("UPKEEP_LIBRARY")) CarryOut(GetParam().upkeep, file);

  Restore();
  const std::string setups_before = SetupsIn(pristine_);
  const Finished whole = CarryOutUnder("");
  ASSERT_THAT(whole.out, testing::EndsWith(kSucceeded)) << whole.err;
  const std::string content_after = ContentOf(library_);
  const std::string setups_after = SetupsIn(library_);
  ASSERT_THAT(setups_after, HasSubstr("|SECOND\n"));
  const Counts begun = ReadCounts(folder_ / "counts-begun");
  const Counts ended = ReadCounts(folder_ / "counts");

  int cuts = 0;
  int unreadable = 0;
  int lost = 0;
  int false_successes = 0;
  for (const std::string& plan : PlansBetween(begun, ended, 30)) {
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
      EXPECT_EQ(ContentOf(library_), content_after) << "a success that was not kept";
      if (ContentOf(library_) != content_after) ++false_successes;
    }
    // A repair that did not finish leaves the damaged file as it was; anything else opens.
    if (GetParam().upkeep != Upkeep::kRepair || ReadFile(library_) != ReadFile(pristine_)) {
      EXPECT_EQ(IntegrityOf(library_), "ok\n");
      if (IntegrityOf(library_) != "ok\n") ++unreadable;
      const std::string setups = SetupsIn(library_);
      EXPECT_TRUE(setups == setups_before || setups == setups_after) << setups;
    }
    // And the upkeep, carried out again, gives what it would have given without the cut.
    const Finished again = CarryOutUnder("");
    EXPECT_THAT(again.out, testing::EndsWith(kSucceeded)) << again.err;
    EXPECT_EQ(ContentOf(library_), content_after);
    if (ContentOf(library_) != content_after) ++lost;
  }
  std::printf("%s: %d cut points, %d libraries lost a setup, %d unreadable, %d false successes\n",
              GetParam().label, cuts, lost, unreadable, false_successes);
}

INSTANTIATE_TEST_SUITE_P(EachKind, LibraryUpkeep,
                         testing::Values(UpkeepKind{"Upgrade", Upkeep::kUpgrade},
                                         UpkeepKind{"Compaction", Upkeep::kCompaction},
                                         UpkeepKind{"Repair", Upkeep::kRepair}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
