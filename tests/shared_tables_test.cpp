// Runs of the built program into table files that other programs also use: it leaves alone a file
// that another program holds locked, and what a killed run left behind is put right, or refused,
// by the next run that comes to the table.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <signal.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "main/common/connect.h"
#include "platform/database/engine.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/setup_builder.h"

namespace qv::test {
namespace {

using testing::HasSubstr;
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

// APPEND adds the records of the table S of data.mdb to the destination, which holds some before.
class SharedTables : public testing::TestWithParam<Kind>, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    engine_.CreateDatabase(home / "data.mdb");
    builder_.library.Open(library());
    SetupBuilder setup(builder_.library, "APPEND");
    const TableRow from = setup.AddSource(DatabaseTable(home / "data.mdb", "S"), kFields);
    const TableRow to = setup.AddDestination(Destination(), kFields);
    setup.LinkSameNames(from, to);
    setup.Relate(from, to, "A");
    builder_.library.CloseSystemFiles();
  }

  bool IsText() const { return std::string_view(GetParam().connect).empty(); }
  std::string File() const { return home / GetParam().file; }

  TableRow Destination() const {
    return IsText() ? TextTable(File())
                    : DatabaseTable(home.path(), GetParam().file, GetParam().connect);
  }

  // The source holds records 1 to `count`, the destination 1001 to 1010.
  void Prepare(int count) {
    Fill(*engine_.OpenDatabase({home / "data.mdb"}), "S", 1, count);
    if (IsText()) {
      std::string text = "\"ID\",\"NAME\"\r\n";
      for (int id = 1001; id <= 1010; ++id) text += fmt::format("{},\"earlier {}\"\r\n", id, id);
      ReplaceFile(File(), text);
    } else {
      Fill(*engine_.OpenDatabase({home.path(), GetParam().connect}), "D", 1001, 10);
    }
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

  Finished Append() const { return Start("[HIDE][RUN(APPEND)][CLOSE]"); }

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
    const std::string before = home.Read(GetParam().file);
    Child holder(Command{{kPython, "-c", kLocker, File(), kind}});
    Eventually([&] { return !holder.Out().empty() || !holder.IsRunning(); });
    ASSERT_EQ(holder.Out(), "locked\n") << holder.Err();
    const Finished finished = Append();
    EXPECT_NE(finished.status, 0);
    EXPECT_THAT(finished.err, HasSubstr("locked on another machine"));
    EXPECT_EQ(home.Read(GetParam().file), before);
    holder.Signal(SIGKILL);
    holder.Wait();
  }
  const Finished alone = Append();
  EXPECT_EQ(alone.status, 0) << alone.err;
}

INSTANTIATE_TEST_SUITE_P(EachKind, SharedTables, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
