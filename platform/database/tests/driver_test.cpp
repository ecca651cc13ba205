// What every driver that writes must do alike: each case runs against each driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/error.h"
#include "tests/support/places.h"
#include "tests/support/postgres.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;

// Puts each driver that can write through one list of cases. A row of the table makes an empty
// database and returns the request that opens it, and the single test passes that request to a new
// Subject for each case. The Subject replaces PEOPLE with three known records, so no case depends
// on what the one before it left behind. A server, where one is needed, is held by the test and
// outlives all the cases.
struct DriverRow {
  const char* label;
  // Makes an empty database in the folder. What it must keep running goes into `server`.
  OpenRequest (*make)(const TempDir& folder, std::shared_ptr<void>& server);
  // Whether a table can be searched by its index. Merges returns at once where it cannot.
  bool seeks = true;
};

// Each connect string gives a plain function of its own, which fits the pointer in DriverRow
// without a capture.
template <const char* kConnect>
OpenRequest InDirectory(const TempDir& folder, std::shared_ptr<void>&) {
  return {folder.path(), kConnect};
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kDbase3[] = "DBASE III;";
constexpr char kDbase4[] = "DBASE IV;";
constexpr char kFoxPro[] = "FOXPRO 2.5;";
constexpr char kParadox3[] = "PARADOX 3.X;";
constexpr char kParadox4[] = "PARADOX 4.X;";

const DriverRow kDriverRows[] = {
    {"Dbase3", InDirectory<kDbase3>},
    {"Dbase4", InDirectory<kDbase4>},
    {"FoxPro", InDirectory<kFoxPro>},
    {"Paradox3", InDirectory<kParadox3>},
    {"Paradox4", InDirectory<kParadox4>},
    {"Own",
     [](const TempDir& folder, std::shared_ptr<void>&) {
       // The temporary engine is gone before the file is opened. It is made in small letters and
       // asked for in capitals, so the name has to be found whatever its case.
       Engine().CreateDatabase(folder / "own.mdb");
       return OpenRequest{folder / "OWN.MDB"};
     }},
    {"Btrieve",
     [](const TempDir& folder, std::shared_ptr<void>&) {
       Engine engine;
       CreateDataDictionary(engine, folder.path());
       return OpenRequest{folder / "FILE.DDF", "BTRIEVE;"};
     }},
    {.label = "Postgres",
     .make =
         [](const TempDir& folder, std::shared_ptr<void>& server) {
           const auto postgres = std::make_shared<Postgres>();
           // The pointer forgets the type but keeps the right destructor, so the server still
           // stops properly when the test lets go of it.
           server = postgres;
           return OpenRequest{.name = folder.Write("server.dsn", postgres->DataSource()),
                              .connect = "ODBC;",
                              .login = {Postgres::kUser, Postgres::kPassword}};
         },
     .seeks = false},
    {.label = "SqliteOverOdbc",
     .make =
         [](const TempDir& folder, std::shared_ptr<void>&) {
           folder.Write("file.dsn", "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + folder / "odbc.db");
           return OpenRequest{folder / "FILE.DSN", "ODBC;"};
         },
     .seeks = false},
};

// A database with the table PEOPLE of three records.
struct Subject {
  Subject(const DriverRow& row, OpenRequest where) : driver(row), request(std::move(where)) {
    // Replacing works whether or not the table is there, so it serves the first case and also
    // those that follow on the same database.
    database->ReplaceTable(Definition("PEOPLE"), [](Table& fresh) {
      Add(fresh, {1, "Ada", Date("1815-12-10"), 12.5});
      Add(fresh, {2, "Émile", Date("2026-02-28"), -3});
      Add(fresh, {3, "O'Neil", Value::Null(), Value::Null()});
    });
  }

  TableDef Definition(const std::string& name) const {
    TableDef def{name,
                 {{"ID", FieldType::kInteger, 2},
                  {"NAME", FieldType::kText, 8},
                  {"BORN", FieldType::kDate, 8},
                  {"PAY", FieldType::kDouble, 8}}};
    def.indexes = {{"PrimaryKey", {{"ID"}}, true, true}};
    return def;
  }

  std::unique_ptr<Table> People() const { return database->OpenTable("people"); }
  std::string Ids() const { return Walk(*database, {"select ID from people order by id"}); }

  void Reopen() {
    // The old database is let go before the new one is opened, so that the values have to come
    // from storage.
    database.reset();
    database = engine.OpenDatabase(request);
  }

  const DriverRow& driver;
  OpenRequest request;
  Engine engine;
  // This must stay below `engine` and `request`, as members are made in the order of their
  // declaration and this one uses both. It is also closed before the engine goes.
  std::shared_ptr<Database> database = engine.OpenDatabase(request);
};

void KeepsValues(Subject& s) {
  s.Reopen();
  EXPECT_THAT(AllRecords(*s.People()),
              ElementsAre(Record{1, "Ada", Date("1815-12-10"), 12.5},
                          Record{2, "Émile", Date("2026-02-28"), -3},
                          Record{3, "O'Neil", Value::Null(), Value::Null()}));
  const auto people = s.People();
  EXPECT_EQ(people->RecordCount(), 3);
  EXPECT_EQ(people->def().fields[1].size, 8);
  ASSERT_TRUE(people->MoveToRow(2));
  ASSERT_TRUE(people->MoveToRow(1));
  // Rows count from 0, and Walk starts at the current record, so row 1 gives "2 3". Row 3 would be
  // a fourth record and is refused.
  EXPECT_EQ(Walk(*people), "2 3");
  EXPECT_FALSE(people->MoveToRow(3));
}

void RefusesMisfits(Subject& s) {
  const auto people = s.People();
  people->AddNew();
  // The misfits are refused when they are set and not only at Update: 9 characters for 8, a number
  // far beyond two bytes, and a day that February lacks.
  EXPECT_EQ(ErrorOf([&] { people->Set("NAME", "nine long"); }), kFieldTooSmall);
  EXPECT_EQ(ErrorOf([&] { people->Set("ID", 1e30); }), kOverflow);
  EXPECT_EQ(ErrorOf([&] { people->Set("BORN", "2/30/1996"); }), kTypeMismatch);
}

void RefusesBadKeysAndGoesOn(Subject& s) {
  const auto people = s.People();
  // The errors below must not spoil the transaction, which some servers give up at the first
  // failed statement.
  Transaction transaction(s.engine);
  Add(*people, {4});
  EXPECT_EQ(ErrorOf([&] { Add(*people, {2}); }), kDuplicateKey);
  // This key is a duplicate of a record that is itself not yet committed.
  EXPECT_EQ(ErrorOf([&] { Add(*people, {4}); }), kDuplicateKey);
  EXPECT_EQ(ErrorOf([&] { Add(*people, {Value::Null(), "Nobody"}); }), kNullKey);
  // The refused record is still being edited, so it is enough to give it a key and update it
  // again.
  people->Set("ID", 5);
  people->Update();
  transaction.Commit();
  EXPECT_EQ(s.Ids(), "1 2 3 4 5");
}

void Merges(Subject& s) {
  if (!s.driver.seeks) return;
  const auto people = s.People();
  people->SetIndex(people->def().PrimaryIndex()->name);
  // The 3 is there and gets changed. The first 7 is added, and the second must find it and change
  // it.
  for (const int id : {3, 7, 7}) {
    Seek(*people, {id}) ? Change(*people, "NAME", "seen") : Add(*people, {id, "new"});
  }
  EXPECT_EQ(ErrorOf([&] { Seek(*people, {"x"}); }), kTypeMismatch);
  EXPECT_EQ(Walk(*s.database, {"select name from people order by id"}), "Ada Émile seen seen");
}

void WalksOnceThroughChangesAndCommits(Subject& s) {
  const auto walk = s.database->OpenRecordset({"select * from [PEOPLE]"});
  const auto other = s.People();
  std::string visited;
  for (; walk->HasRecord(); walk->MoveNext()) {
    Transaction transaction(s.engine);
    const int64_t id = walk->Get("ID").ToInteger();
    visited += std::to_string(id);
    id == 2 ? Change(*walk, "NAME", "kept") : walk->Delete();
    // The new ids 11 to 13 are added behind the walk's back, and the walk must visit none of them.
    // It also has to go on after each commit and after its own record was deleted.
    Add(*other, {id + 10});
    transaction.Commit();
  }
  EXPECT_EQ(visited, "123");
  EXPECT_EQ(s.Ids(), "2 11 12 13");
}

void NestsTransactions(Subject& s) {
  const auto people = s.People();
  s.engine.BeginTrans();
  Add(*people, {4});
  s.engine.BeginTrans();
  Add(*people, {5});
  // Only the inner work is undone: 5 goes, and 4 is kept by the outer commit.
  s.engine.Rollback();
  s.engine.CommitTrans();

  s.engine.BeginTrans();
  s.engine.BeginTrans();
  Add(*people, {6});
  s.engine.CommitTrans();
  // An inner commit is final only with the outer one, so 6 goes as well.
  s.engine.Rollback();
  EXPECT_EQ(s.Ids(), "1 2 3 4");
}

void Queries(Subject& s) {
  const std::pair<Sql, const char*> queries[] = {
      {{R"(select * from [People] where ucase([People].[Name]) = "O'NEIL")"}, "3"},
      {{"select id from people where name Like 'A*' or pay < 0 order by id desc"}, "2 1"},
      {{"select id from people where born > #1/1/1900#"}, "2"},
      {{"select id from people where name = ?", {"x' or 'a' = 'a"}}, ""},
      {{"select count(*) from people where born is not null"}, "2"},
      {{"select a.id from people a, people b where a.id = b.id + 1 order by a.id"}, "2 3"},
  };
  for (const auto& [query, ids] : queries) EXPECT_EQ(Walk(*s.database, query), ids) << query.text;
  EXPECT_EQ(
      ErrorOf([&] { s.database->OpenRecordset({"select * from people; drop table people"}); }),
      kSyntaxError);
}

void WritesThroughRecordsetsAndActions(Subject& s) {
  const auto chosen =
      s.database->OpenRecordset({"select * from people where id > 1 order by id desc"});
  // The order is 3, 2, so this deletes 3, and the next record is 2.
  chosen->Delete();
  ASSERT_TRUE(chosen->MoveNext());
  Change(*chosen, "NAME", "Zola");
  EXPECT_EQ(s.database->Execute({"insert into people (id, name) values (9, ?)", {"Nine"}}), 1);
  // Only 2 and the new 9 are left above 1, hence two records.
  EXPECT_EQ(s.database->Execute({"update people set name = ucase(name) where id > 1"}), 2);
  EXPECT_EQ(s.database->Execute({"delete * from people where id = 1"}), 1);
  EXPECT_EQ(Walk(*s.database, {"select name from people order by id"}), "ZOLA NINE");
}

void ReplacesAllOrNothing(Subject& s) {
  const auto fail = [](Table& fresh) {
    Add(fresh, {8});
    throw Error(kDiskFull, "full");
  };
  // The replacement fails after its first record, so PEOPLE must keep its old ones and no
  // half-made table may be listed.
  EXPECT_EQ(ErrorOf([&] { s.database->ReplaceTable(s.Definition("PEOPLE"), fail); }), kDiskFull);
  EXPECT_EQ(ErrorOf([&] { s.database->CreateTable(s.Definition("people")); }), kTableExists);
  EXPECT_EQ(s.database->TableNames().size(), 1);

  AlterTable(*s.database, "people", {{"NAME", "CALLED", 20, FieldType::kText}, {"PAY", ""}});
  // The names come through under the new field name, which also shows that the failed replacement
  // lost nothing. Without PAY, three of the four fields are left.
  EXPECT_EQ(Walk(*s.database, {"select called from people order by id"}), "Ada Émile O'Neil");
  EXPECT_EQ(s.database->Describe("people").fields.size(), 3);
}

void EmptiesAndDeletes(Subject& s) {
  s.database->EmptyTable("people");
  // Emptying keeps the table, so it still opens. Only after the delete is it not found.
  EXPECT_FALSE(s.People()->HasRecord());
  s.database->DeleteTable("people");
  EXPECT_EQ(ErrorOf([&] { s.People(); }), kTableNotFound);
}

constexpr void (*kCases[])(Subject&) = {
    KeepsValues,
    RefusesMisfits,
    RefusesBadKeysAndGoesOn,
    Merges,
    WalksOnceThroughChangesAndCommits,
    NestsTransactions,
    Queries,
    WritesThroughRecordsetsAndActions,
    ReplacesAllOrNothing,
    EmptiesAndDeletes,
};

class DriverTest : public testing::TestWithParam<DriverRow> {};

// One test for all cases, so that a server is started once.
TEST_P(DriverTest, PassesEveryCase) {
  // Declared before the server, the folder is removed after it, when nothing uses the files any
  // more.
  const TempDir folder;
  std::shared_ptr<void> server;
  const OpenRequest request = GetParam().make(folder, server);
  for (const auto& run : kCases) {
    // `run` is a reference into the array, so its distance from the start is the number of the
    // case. A copy would have no such place.
    SCOPED_TRACE(testing::Message() << "case " << &run - kCases);
    EXPECT_EQ(ErrorTextOf([&] {
                // Made inside the guarded call, so that a failure to open is reported for this
                // case and the next one still runs.
                Subject subject(GetParam(), request);
                run(subject);
              }),
              "");
  }
}

INSTANTIATE_TEST_SUITE_P(, DriverTest, testing::ValuesIn(kDriverRows),
                         [](const auto& row) { return row.param.label; });

}  // namespace
}  // namespace qv::db
