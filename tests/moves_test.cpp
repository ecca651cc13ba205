// Moves by the built program, which delete from the source what they have written: whatever kind of
// table they write, a record is never in neither place.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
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

namespace qv::test {
namespace {

using enum db::FieldType;

const std::vector<db::FieldDef> kFields = {{"ID", kLong, 4}, {"NAME", kText, 20}};

// More than one batch of commits.
Records Numbered(int count) {
  Records records;
  for (int id = 1; id <= count; ++id) records.emplace(id, fmt::format("name {}", id));
  return records;
}

struct Kind {
  const char* label;
  const char* connect;
  const char* file;  // in the home, or the table of out.mdb
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.label; }

const Kind kKinds[] = {
    {"EngineTable", "", "D"},           {"Dbase", "DBASE III;", "D.DBF"},
    {"FoxPro", "FOXPRO 2.5;", "D.DBF"}, {"Paradox", "PARADOX 4.X;", "D.DB"},
    {"TextFile", "EXT;TEXT", "d.txt"},  {"Excel", "EXT;EXCEL", "d.xls"},
    {"Lotus", "EXT;LOTUS", "d.wk1"},
};

class Moves : public testing::TestWithParam<Kind>, public Installation {
 protected:
  void SetUp() override {
    Furnish();
    engine_.CreateDatabase(home / "data.mdb");
    engine_.CreateDatabase(home / "out.mdb");
    builder_.library.Open(library());
    const Kind& kind = GetParam();
    destination_ = db::KindOf(kind.connect).holds_lines ? TextTable(home / kind.file)
                   : *kind.connect == '\0'              ? DatabaseTable(home / "out.mdb", kind.file)
                                           : DatabaseTable(home.path(), kind.file, kind.connect);
    destination_.index_expr = "+[ID]";  // which Paradox asks for
  }

  // MOVE takes the source S of data.mdb to the destination, which an export makes where it is
  // missing; BACK copies the destination to a text file, through which the program shows what it
  // holds.
  void AddSetups(const std::string& update_type) {
    SetupBuilder move(builder_.library, "MOVE", "E");
    TableRow from = DatabaseTable(home / "data.mdb", "S");
    from.delete_after_update = true;
    const TableRow source = move.AddSource(from, kFields);
    const TableRow destination = move.AddDestination(destination_, kFields);
    move.LinkSameNames(source, destination);
    move.Relate(source, destination, update_type);

    SetupBuilder back(builder_.library, "BACK", "E");
    const TableRow back_from = back.AddSource(destination_, kFields);
    const TableRow back_to = back.AddDestination(TextTable(home / "back.txt"), kFields);
    back.LinkSameNames(back_from, back_to);
    back.Relate(back_from, back_to, "O");
    builder_.library.CloseSystemFiles();
  }

  void FillSource(const Records& records) {
    FillKeyedTable(engine_, *engine_.OpenDatabase({home / "data.mdb"}), "S", kFields, records);
  }

  Records Source() { return KeyedRecords(*engine_.OpenDatabase({home / "data.mdb"}), "S"); }

  // As the program reads it back.
  Records Destination() {
    RemoveFile(home / "back.txt");
    const Finished back = Start("[HIDE][RUN(BACK)][CLOSE]");
    EXPECT_EQ(back.status, 0) << back.err;
    return KeyedRecordsOfText(home.Read("back.txt"));
  }

  Finished Move() { return Start("[HIDE][RUN(MOVE)][CLOSE]"); }

  db::Engine engine_;
  LibraryFixture builder_;
  TableRow destination_;
};

// The second run finds its source empty, and the destination holds the only copy.
TEST_P(Moves, AnOverwriteThatFindsNothingToWriteLeavesTheDestinationAlone) {
  AddSetups("O");
  const Records records = Numbered(600);
  FillSource(records);
  const Finished first = Move();
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(Source(), Records());
  ASSERT_EQ(Destination(), records);

  const Finished again = Move();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(home.Read("QV.LOG"), testing::HasSubstr("STATUS:Cancelled,RECORDS TRANSFERRED:0"));
  EXPECT_EQ(Destination(), records);

  // With records to write, the overwrite still replaces what was there.
  FillSource(Numbered(3));
  ASSERT_EQ(Move().status, 0);
  EXPECT_EQ(Destination(), Numbered(3));
}

INSTANTIATE_TEST_SUITE_P(EachKind, Moves, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
