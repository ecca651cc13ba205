// A host holds the built program's move at a known record, and meanwhile something happens to the
// destination: another program deletes or replaces its file, or writes the same worksheet, or the
// program is killed in the middle of a text file. No record may be lost, and a run that could not
// finish says so.

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/database/table_kinds.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/host/hosted_program.h"

namespace qv::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using Arguments = const std::vector<std::string>&;
using enum db::FieldType;

const std::vector<db::FieldDef> kPeople = {{"Id", kLong, 4}, {"Name", kText, 12}};
constexpr char kEveryone[] = "1|Ann\n2|Bob\n3|Cy\n4|Dee\n";

class InterruptedMove : public HostedProgram {
 protected:
  // MOVE takes the four people to the destination, and deletes each that has arrived. An export
  // makes a destination that is missing.
  void AddMove(const TableRow& destination, const std::string& update_type = "A") {
    SetupBuilder move(library, "MOVE", "E");
    TableRow from = DatabaseTable(home / "data.mdb", "people");
    from.delete_after_update = true;
    const TableRow source = move.AddSource(from, kPeople);
    const TableRow to = move.AddDestination(destination, kPeople);
    move.LinkSameNames(source, to);
    move.Relate(source, to, update_type);
  }

  // Does `what` while the program waits for the answer about that record, which was read but not
  // yet written.
  void AtRecord(const std::string& number, const std::function<void()>& what) {
    on["TRANSFERROW"] = [=](Arguments row) {
      if (row.at(0) == number) what();
      return 0;
    };
  }

  bool Cancelled() const {
    return std::ranges::any_of(events, [](const std::string& event) {
      return event.starts_with("TRANSFEREND|MOVE|") && qv::Contains(event, "|CANCELLED|");
    });
  }

  // The program may still be copying its log back into the file when the run has ended.
  static std::string Records(const std::string& database, const std::string& table) {
    return OutputOf({"sqlite3", "-cmd", ".timeout 10000", database, "select * from " + table});
  }
  std::string People() const { return Records(home / "data.mdb", "people"); }

  // The library's setups run as the shell starts them, without the host.
  Command RunCommand(const std::string& setups) const {
    return installation.CommandFor(
        fmt::format("[HIDE][LIB({})][RUN({})][CLOSE]", library.gLibraryFile.text(), setups));
  }
  Finished RunAgain(const std::string& setups) const { return test::Run(RunCommand(setups)); }
  // By another copy of the program, on a desktop of its own, where it is no second copy of the
  // first.
  Finished RunElsewhere(const std::string& setups) const {
    Command command = RunCommand(setups);
    command.environment["QUORVEL_HOME"] = elsewhere_home_.path();
    command.environment["XDG_RUNTIME_DIR"] = command.environment["TEMP"] = elsewhere_.path();
    return test::Run(command);
  }

 private:
  TempDir elsewhere_home_;
  TempDir elsewhere_;
};

// A kill in the middle of a write leaves part of a line, which the next run must not take for the
// start of its first record. A last line that another program wrote without its end is ended.
TEST_F(InterruptedMove, ATextFileTakesWholeLinesOnly) {
  AddMove(TextTable(home / "d.txt"));
  AtRecord("3", [&] { Kill(); });
  Start();
  RunSetup("MOVE");
  ASSERT_EQ(People(), kEveryone);
  const std::string names = "\"ID\",\"NAME\"\r\n";
  const std::string everyone = "1,\"Ann\"\r\n2,\"Bob\"\r\n3,\"Cy\"\r\n4,\"Dee\"\r\n";
  AppendToFile(home / "d.txt", names + "1,\"An");  // what the kill left of a write

  const Finished again = RunAgain("MOVE");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(home.Read("d.txt"), names + everyone);
  EXPECT_THAT(Log(), HasSubstr("Unfinished last line removed from "));
  EXPECT_EQ(People(), "");

  home.Write("d.txt", names + "7,\"Zed\"");
  Query("insert into people values (1, 'Ann'), (2, 'Bob'), (3, 'Cy'), (4, 'Dee')");
  EXPECT_EQ(RunAgain("MOVE").status, 0);
  EXPECT_EQ(home.Read("d.txt"), names + "7,\"Zed\"\r\n" + everyone);
  EXPECT_THAT(Log(), HasSubstr("had no line end: one was added"));
  EXPECT_FALSE(IsFile(home / "d.txt.appending"));
}

struct Destination {
  const char* label;
  const char* connect;
  const char* real_name;
  const char* file;  // the one that is written, in the home
};

void PrintTo(const Destination& destination, std::ostream* out) { *out << destination.label; }

struct TakenAway : InterruptedMove, testing::WithParamInterface<Destination> {
  TableRow Table() const {
    const Destination& kind = GetParam();
    if (*kind.connect == '\0') return DatabaseTable(home / "out.mdb", kind.real_name);
    if (db::KindOf(kind.connect).holds_lines) return TextTable(home / kind.real_name);
    TableRow table = DatabaseTable(home.path(), kind.real_name, kind.connect);
    table.index_expr = "+[Id]";  // which Paradox asks for
    return table;
  }

  // The destination is made by the run.
  void RemoveDestination() {
    const std::string file = home / GetParam().file;
    for (const char* suffix : {"", "-wal", "-shm"}) RemoveFile(file + suffix);
    if (*GetParam().connect == '\0') services.engine.CreateDatabase(file);
  }
};

// What was written went into a file that nobody can find any more, so nothing may be deleted.
TEST_P(TakenAway, TheMoveIsCancelledAndDeletesNothing) {
  AddMove(Table());
  const std::string file = home / GetParam().file;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "deleted");
    RemoveDestination();
    on["TRANSFERROW"] = [&](Arguments row) {
      if (row.at(0) == "1") CopyFile(file, home / "backup");  // as the run found it
      if (row.at(0) == "3") {
        if (replaced) {
          RenameFile(home / "backup", file);
        } else {
          RemoveFile(file);
        }
      }
      return 0;
    };
    Start();
    RunSetup("MOVE");
    EXPECT_TRUE(Cancelled());
    EXPECT_EQ(People(), kEveryone);
    EXPECT_THAT(Log(), HasSubstr("was deleted or replaced by another program"));
    EXPECT_THAT(Log(), Not(HasSubstr("Completed")));
    EXPECT_EQ(End().status, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EachFile, TakenAway,
                         testing::Values(Destination{"EngineTable", "", "D", "out.mdb"},
                                         Destination{"Dbase", "DBASE III;", "D.DBF", "D.DBF"},
                                         Destination{"FoxPro", "FOXPRO 2.5;", "D.DBF", "D.DBF"},
                                         Destination{"Paradox", "PARADOX 4.X;", "D.DB", "D.DB"},
                                         Destination{"TextFile", "EXT;TEXT", "d.txt", "d.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct SharedWorksheet : InterruptedMove, testing::WithParamInterface<Destination> {};

// A worksheet is written whole at the end of a run, so two runs that wrote it at once would each
// put their records in place of the other's, and each delete theirs from its source.
TEST_P(SharedWorksheet, IsRefusedToASecondProgramWhileOneWritesIt) {
  const TableRow sheet = DatabaseTable(home.path(), GetParam().real_name, GetParam().connect);
  AddMove(sheet, "O");
  // OTHER moves records of its own to the same worksheet; BACK shows what that holds.
  const std::string others = home / "other.mdb";
  services.engine.CreateDatabase(others);
  OutputOf({"sqlite3", others,
            "create table others (Id integer, Name varchar(12));"
            "insert into others values (7, 'Gus'), (8, 'Hal'), (9, 'Ida');"});
  SetupBuilder other(library, "OTHER", "E");
  TableRow from = DatabaseTable(others, "others");
  from.delete_after_update = true;
  const TableRow other_source = other.AddSource(from, kPeople);
  const TableRow other_sheet = other.AddDestination(sheet, kPeople);
  other.LinkSameNames(other_source, other_sheet);
  other.Relate(other_source, other_sheet, "O");
  SetupBuilder back(library, "BACK", "E");
  const TableRow back_source = back.AddSource(sheet, kPeople);
  const TableRow back_text = back.AddDestination(TextTable(home / "back.txt"), kPeople);
  back.LinkSameNames(back_source, back_text);
  back.Relate(back_source, back_text, "O");

  std::optional<Finished> during;
  AtRecord("2", [&] { during = RunElsewhere("OTHER"); });
  Start();
  RunSetup("MOVE");
  ASSERT_TRUE(during.has_value());
  EXPECT_NE(during->status, 0);
  EXPECT_THAT(during->err, HasSubstr("is being written by another user"));
  EXPECT_EQ(Records(others, "others"), "7|Gus\n8|Hal\n9|Ida\n");
  EXPECT_FALSE(Cancelled());
  EXPECT_EQ(People(), "");
  EXPECT_EQ(End().status, 0);

  // Once the first has finished, the worksheet is free again.
  ASSERT_EQ(RunElsewhere("BACK").status, 0);
  EXPECT_EQ(home.Read("back.txt"),
            "\"ID\",\"NAME\"\r\n1,\"Ann\"\r\n2,\"Bob\"\r\n3,\"Cy\"\r\n4,\"Dee\"\r\n");
  EXPECT_EQ(RunElsewhere("OTHER").status, 0);
  EXPECT_FALSE(IsFile(home / (std::string(GetParam().real_name) + ".lock")));
}

INSTANTIATE_TEST_SUITE_P(EachKind, SharedWorksheet,
                         testing::Values(Destination{"Excel", "EXT;EXCEL", "d.xls", "d.xls"},
                                         Destination{"Lotus", "EXT;LOTUS", "d.wk1", "d.wk1"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
