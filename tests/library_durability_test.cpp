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
#include <set>
#include <string>
#include <vector>

#include "main/library/library_updates.h"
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
  return OutputOf({"sqlite3", file, "pragma integrity_check"});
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

}  // namespace
}  // namespace qv::test
