/*
 * Tests the engine over ODBC, chiefly against a PostgreSQL server and once through the SQLite
 * driver. The fixture writes a data source file, opens it with a default login, and lets psql
 * prepare tables and look at results without the engine in between. Several tests provoke failures
 * inside an open transaction, because PostgreSQL then refuses further work until something is
 * rolled back. The last ones stop the server or kill its process to see that a commit is never
 * reported as done when it was not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/text.h"
#include "tests/support/places.h"
#include "tests/support/postgres.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class PostgresTest : public testing::Test {
 protected:
  // The default login serves where the connect string names no user, as in Open; a UID and PWD
  // given there take its place.
  PostgresTest() { engine_.SetDefaultLogin({Postgres::kUser, Postgres::kPassword}); }

  // The data source file is named after the driver, so one test can open the same server through
  // several drivers side by side.
  std::shared_ptr<Database> Open(const std::string& driver = "PostgreSQL Unicode") {
    return engine_.OpenDatabase(
        {folder_.Write(driver + ".dsn", server_.DataSource(driver)), "ODBC;"});
  }

  // Members are destroyed in reverse order, so the engine lets go of its connections before the
  // folder and the server go.
  Postgres server_;
  TempDir folder_;
  Engine engine_;
};

TEST_F(PostgresTest, EveryTypeGoesThereAndBack) {
  // The names are chosen to hurt: a double quote has to be doubled in SQL, and a question mark
  // inside a name must not be taken for a parameter.
  const TableDef def{"Größe \"1\"",
                     {{"Flag", FieldType::kYesNo},
                      {"Wide", FieldType::kLong, kWideLongSize},
                      {"Cash", FieldType::kCurrency},
                      {"S", FieldType::kSingle},
                      {"D", FieldType::kDouble},
                      {"Day", FieldType::kDate},
                      {"Имя?", FieldType::kText, 5},
                      {"Note", FieldType::kMemo},
                      {"Bytes", FieldType::kLongBinary}},
                     {{"Setupid", {{"Wide"}, {"Day", true}}, false, true}}};
  // The text of the field of size 5 just fills it when counted in characters: it has 5, but 6
  // units in UTF-16 and 11 bytes in UTF-8. The sum 0.1 + 0.2 needs 17 digits to come back the
  // same.
  const Record full{true,
                    9007199254740993,
                    1234.5678,
                    0.1,
                    0.1 + 0.2,
                    Date("1815-12-10 13:05:07"),
                    "Жук\\😀",
                    Join(std::vector<std::string>(3000, "é"), "\n"),
                    Value::Binary(std::string(9000, '\0'))};
  const Record nulls(full.size(), Value::Null());
  for (const char* driver : {"PostgreSQL Unicode", "PostgreSQL ANSI"}) {
    SCOPED_TRACE(driver);
    const auto database = Open(driver);
    // The second driver finds the table that the first one left on the server, so it is replaced
    // rather than created.
    database->ReplaceTable(def, [](Table&) {});
    Add(*database, Upper(def.name), {full, nulls});
    EXPECT_THAT(AllRecords(*database->OpenTable(def.name)), ElementsAre(full, nulls));
    EXPECT_EQ(database->Describe(def.name).indexes, def.indexes);
    // psql prints nulls as nothing, so the second record shows as three bare separators.
    EXPECT_EQ(server_.Psql(R"(select "Flag", "Cash", "Day", "Имя?" from "Größe ""1""")"),
              "t|1234.5678|1815-12-10 13:05:07|Жук\\😀\n|||\n");
    // Brackets, left, year and true are the engine's dialect and have to be put into PostgreSQL's
    // before the server sees them.
    EXPECT_EQ(
        Walk(*database,
             {R"(select left([имя?], 3) from [größe "1"] where flag = true and year(day) = 1815)"}),
        "Жук");
  }
}

TEST_F(PostgresTest, ReadsAndAppendsToTablesMadeThere) {
  server_.Psql(
      "create table big (id serial primary key, n numeric, t varchar, d date default '2026-01-31');"
      "insert into big (n, t) select 0.1, repeat('x', 300) from generate_series(1, 2500);"
      "update big set n = 1234567890123456.789 where id = 2500");
  const auto database = Open();
  const auto table = database->OpenTable("BIG");
  EXPECT_EQ(table->RecordCount(), 2500);
  const auto appender = database->OpenTable("big");
  appender->AddNew();
  // Neither id nor d is set, so the server has to fill in the serial number and the default date.
  appender->Set("n", 0.1 + 0.2);
  appender->Set("t", std::string(400, '\''));
  appender->Update();
  const std::vector<Record> records = AllRecords(*table);
  // The table was opened before the append and still gives 2500 records: the new one, 2501, is not
  // among them.
  ASSERT_EQ(records.size(), 2500);
  EXPECT_EQ(records.front(), (Record{1, 0.1, std::string(300, 'x'), Date("2026-01-31")}));
  // These 19 digits are more than a double can keep, so the number comes as text instead of being
  // rounded.
  EXPECT_EQ(records.back()[1], Value("1234567890123456.789"));
  EXPECT_EQ(server_.Psql("select id, n, length(t), d from big where id > 2500"),
            "2501|0.30000000000000004|400|2026-01-31\n");
  // The query would change the sequence on the server although it is a select, so it must be
  // refused.
  EXPECT_EQ(ErrorOf([&] { database->OpenRecordset({"select setval('big_id_seq', 1)"}); }),
            kSyntaxError);
}

TEST_F(PostgresTest, RefusedRecordsCostNoOthers) {
  server_.Psql("create table t (n int primary key check (n <> 700))");
  const auto database = Open();
  const auto table = database->OpenTable("t");
  // In PostgreSQL one failed statement spoils the whole transaction unless it is rolled back to a
  // savepoint. Each refusal below must therefore be undone alone, with the records before and
  // after it kept.
  Transaction transaction(engine_);
  for (int n = 1; n <= 1000; ++n) {
    EXPECT_EQ(ErrorOf([&] { Add(*table, {n}); }), n == 700 ? kRuleViolated : 0);
    if (n % 300 == 0) {
      // At 300, 600 and 900 this repeats 299, 599 and 899, which are already there.
      EXPECT_EQ(ErrorOf([&] { Add(*table, {n - 1}); }), kDuplicateKey);
    }
  }
  EXPECT_EQ(database->Execute({"delete from t where n = 1000"}), 1);
  EXPECT_EQ(ErrorOf([&] { database->Execute({"update t set n = 1"}); }), kDuplicateKey);
  transaction.Commit();
  // Of 1000 records, 700 was refused and 1000 deleted, which leaves 998 with 999 as the highest.
  EXPECT_EQ(server_.Psql("select count(*), max(n) from t"), "998|999\n");
}

TEST_F(PostgresTest, TellsANullKeyFromANullInARequiredField) {
  server_.Psql(
      "create table t (k int not null, note text not null); create unique index byk on t(k)");
  const auto database = Open();
  const auto table = database->OpenTable("t");
  // The server refuses both records for a null in a not null column. Only the unique index on k
  // makes the first a matter of the key.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {Value::Null(), "x"}); }), kNullKey);
  EXPECT_EQ(ErrorOf([&] { Add(*table, {1, Value::Null()}); }), kRequiredField);
}

TEST_F(PostgresTest, RefusesABadLoginAndCommitsNothingOnceTheServerIsGone) {
  const OpenRequest bad{folder_.Write("bad.dsn", server_.DataSource()),
                        "ODBC;UID=wrong-word;PWD=wrong-word"};
  EXPECT_EQ(ErrorOf([&] { engine_.OpenDatabase(bad); }), kLoginRefused);
  // The message must not repeat the login, neither the name nor the password.
  EXPECT_THAT(ErrorTextOf([&] { engine_.OpenDatabase(bad); }), Not(HasSubstr("wrong-word")));

  server_.Psql("create table t (n int)");
  const auto database = Open();
  const auto table = database->OpenTable("t");
  Transaction transaction(engine_);
  Add(*table, {1});
  Engine idle;
  idle.SetDefaultLogin({Postgres::kUser, Postgres::kPassword});
  // This second transaction meets the stopped server first in its commit, while the other one
  // first fails at an insert. Both commits must fail.
  Transaction unaware(idle);
  Add(*idle.OpenDatabase({bad.name, "ODBC;"}), "t", {{3}});

  server_.Stop();
  EXPECT_EQ(ErrorOf([&] { unaware.Commit(); }), kOdbcFailed);
  EXPECT_EQ(ErrorOf([&] { Add(*table, {2}); }), kOdbcFailed);
  EXPECT_EQ(ErrorOf([&] { transaction.Commit(); }), kOdbcFailed);
}

// A server process that dies without a word, as one that the machine kills does, leaves the
// driver with a dead connection and nothing to read; the commit must not be taken for done.
TEST_F(PostgresTest, ACommitOnAConnectionThatDiedWithoutAWordIsAFailure) {
  server_.Psql("create table t (n int)");
  const auto database = Open();
  Transaction transaction(engine_);
  Add(*database, "t", {{1}});
  // The engine's session waits inside its open transaction, which is how its server process is
  // found; the session of psql itself is active while it asks.
  const std::string server_process =
      server_.Psql("select pid from pg_stat_activity where state = 'idle in transaction'");
  // SIGKILL cannot be caught, so the process has no chance to send a farewell. Without the kill
  // the commit would rightly succeed, hence the assertion.
  ASSERT_EQ(kill(std::stoi(server_process), SIGKILL), 0) << server_process;
  EXPECT_EQ(ErrorOf([&] { transaction.Commit(); }), kOdbcFailed);
}

TEST(OdbcTest, OpensAConfiguredSourceByItsName) {
  const TempDir folder;
  Sqlite(folder / "a.db", "create table t (n int); insert into t values (7)");
  const std::string settings = "[Sales]\nDriver=SQLite3\nDatabase=" + folder / "a.db" + "\n";
  // The ODBC driver manager reads the data sources from the file that ODBCINI names, so it is set
  // before anything is opened.
  setenv("ODBCINI", folder.Write("odbc.ini", settings).c_str(), 1);
  Engine engine;
  // The source may be named by the request or by DSN in the connect string, and in either case
  // without regard to case.
  for (const OpenRequest& request :
       {OpenRequest{"SALES", "ODBC;DBQ=SALES;"}, OpenRequest{"", "ODBC;DSN=SALES"}}) {
    EXPECT_EQ(Walk(*engine.OpenDatabase(request)->OpenTable("T")), "7");
  }
  EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase({"SALES2", "ODBC;"}); }), kDatabaseNotFound);
  // The variable belongs to the process and the folder goes with this test, so later tests must
  // not be left with a path to nothing.
  unsetenv("ODBCINI");
}

}  // namespace
}  // namespace qv::db
