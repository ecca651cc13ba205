// The engine on SQLite files: its own, and those of other programs.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;

// Gives each test one database file, either made by the engine through Create or prepared by plain
// SQLite through OpenMadeBy. Both keep the database in database_, so the reference they return
// holds until that is reset or reassigned. file_ is built from folder_ and must be declared after
// it; in reverse, the database is released before the engine and the folder.
class SqliteFileTest : public testing::Test {
 protected:
  Database& Create() { return *(database_ = engine_.CreateDatabase(file_)); }

  Database& OpenMadeBy(const std::string& statements) {
    // The statements run before the engine opens the file, so it meets a structure that it had no
    // hand in.
    Sqlite(file_, statements);
    return *(database_ = engine_.OpenDatabase({file_}));
  }

  TempDir folder_;
  const std::string file_ = folder_ / "data.mdb";
  Engine engine_;
  std::shared_ptr<Database> database_;
};

TEST_F(SqliteFileTest, DefinitionsAndValuesComeBackAndSuitAPlainClient) {
  // The sizes are written out because the definition is compared whole with what Describe gives
  // back. The names hold quotes, a backtick and a closing bracket, each of which needs care in
  // some form of quoting.
  TableDef def{"we\"ird `one`",
               {{"Id", FieldType::kLong, 4, kAutoIncrement},
                {"Flag", FieldType::kYesNo, 1},
                {"B", FieldType::kByte, 1},
                {"I", FieldType::kInteger, 2},
                {"Wide", FieldType::kLong, kWideLongSize},
                {"Cash", FieldType::kCurrency, 8},
                {"S", FieldType::kSingle, 4},
                {"D", FieldType::kDouble, 8},
                {"Day", FieldType::kDate, 8},
                {"order]", FieldType::kText, 3},
                {"Bytes", FieldType::kLongBinary},
                {"Note", FieldType::kMemo}},
               {{"Its \"key\"", {{"Id"}}, true, true},
                {"Setupid", {{"order]"}, {"Day", true}}, false, true},
                {"Index1", {{"B"}}}}};
  Create().CreateTable(def);
  EXPECT_EQ(database_->Describe(def.name), def);
  // The table is made again under a plain name so that the statements below can do without
  // quoting.
  def.name = "T";
  database_->CreateTable(def);

  // Each value is converted to its field: a null Id is numbered 1, "yes" becomes -1, 1.23456 is
  // rounded to four decimals, and 7/4/1996 is the fourth of July. The text "007" keeps its zeros.
  Add(*database_, "T",
      {{Value::Null(), "yes", 255, "-7", 9007199254740993, 1.23456, 0.1, 1e300, "7/4/1996 13:05",
        "007", Value::Binary({"\0\xff", 2}), "0012"}});
  // A client that leaves Flag out must still get 0 rather than null, so the default has to be part
  // of the table in the file.
  Sqlite(file_, "insert into T (Id, Day) values (5, '2026-01-31')");
  database_->Execute({"insert into T (Note) values ('')"});

  const auto table = database_->OpenTable("t");
  EXPECT_EQ(Current(*table),
            (Record{1, -1, 255, -7, 9007199254740993, 1.2346, 0.1, 1e300, Date("1996-07-04 13:05"),
                    "007", Value::Binary({"\0\xff", 2}), "0012"}));
  // Id goes on from the client's 5 to 6. An empty text and a null stay apart in Note, and the
  // client's date is left as it was written, without a time.
  EXPECT_EQ(Sqlite(file_, "pragma journal_mode; select Id, Flag, Day, quote(Note) from T"),
            "wal\n1|-1|1996-07-04 13:05:00|'0012'\n5|0|2026-01-31|NULL\n6|0||''\n");
}

TEST_F(SqliteFileTest, ReadsAnotherProgramsFileAsItIsAndChangesNothing) {
  // SQLite lets a column hold values of other types, so there is a word in an int column and
  // another in a date column, and the truth is 1 where the engine has -1.
  OpenMadeBy(R"(create table t (id integer primary key, n int, d date, b boolean, x);
                insert into t values (9223372036854775807, 'abc', 'soon', 1, 2.5),
                                     (-4, 1.5, '1996-07-04T00:00:00', 0, x'00');
                create view v as select id, n || "!" as loud from t;)");
  const std::string before = ReadFile(file_);
  EXPECT_THAT(database_->TableNames(), ElementsAre("t", "v"));
  // The file gives the key no name, so one is supplied.
  EXPECT_EQ(database_->Describe("T").PrimaryIndex()->name, "PrimaryKey");
  // The records come in order of the key, -4 first. What does not fit its column's type, "abc" and
  // "soon", is handed over as the text it is rather than refused.
  EXPECT_THAT(AllRecords(*database_->OpenTable("t")),
              ElementsAre(Record{-4, 1.5, Date("1996-07-04"), 0, Value::Binary({"\0", 1})},
                          Record{INT64_MAX, "abc", "soon", -1, 2.5}));
  EXPECT_EQ(Walk(*database_->OpenTable("V"), 1), "1.5! abc!");
  EXPECT_FALSE(database_->OpenRecordset({"select * from v"})->updatable());
  // The stored date has a T and a time in it, so comparing it as text with a date written
  // otherwise would find nothing.
  EXPECT_EQ(Walk(*database_, {"select id from t where d = #7/4/96# and b = false"}), "-4");
  // True has to match the stored 1 although it is read as -1, and texts are compared without
  // regard to case.
  EXPECT_EQ(Walk(*database_, {"select x from t where b = true and n = 'ABC'"}), "2.5");
  // The database is let go first, so that anything written on closing shows in the comparison. No
  // log or journal may be left beside the file either.
  database_.reset();
  EXPECT_EQ(ReadFile(file_), before);
  EXPECT_THAT(ListFiles(folder_.path()), ElementsAre("data.mdb"));
}

TEST_F(SqliteFileTest, WritesAnotherProgramsFileByItsRules) {
  // Each column carries a rule that the engine must follow or work around: a key that replaces on
  // conflict, a check and a default, a boolean that admits only 0 and 1, and a computed column
  // that cannot be written.
  OpenMadeBy(
      R"(create table t (k text primary key on conflict replace, n int default 7 check (n <> 0),
                                code string, b boolean check (b in (0, 1)), twice as (n * 2));
                insert into t (k, n) values ('a', 'misfit');)");
  auto table = database_->OpenTable("t");
  // True must be written as 1 here, since the column's check would refuse the -1 that the engine
  // uses itself.
  Change(*table, "b", true);
  // By the table's own rule SQLite would silently replace the record; the engine must report the
  // duplicate and leave the old one alone.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {"a"}); }), kDuplicateKey);
  // SQLite admits nulls in a primary key that is not an integer, so this refusal has to come from
  // the engine.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {Value::Null()}); }), kNullKey);
  EXPECT_EQ(ErrorOf([&] { Add(*table, {"z", 0}); }), kRuleViolated);
  // SQLite treats a column declared as string as numeric and would store 007 as 7, so the text is
  // refused instead of being changed.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {"z", 1, "007"}); }), kTypeMismatch);
  for (int i = 0; i < 9; ++i) {
    Transaction transaction(engine_);
    Add(*table, {i});
    transaction.Commit();
  }
  table.reset();
  database_.reset();
  // The journal mode is still delete after nine commits, so the file goes back to its owner as it
  // came. The new record took 7 from the default, and twice follows from it.
  EXPECT_EQ(Sqlite(file_, "pragma journal_mode; select * from t where k in ('a', '8') order by k"),
            "delete\n8|7|||14\na|misfit||1|0\n");
}

// A value that is lent to a new record is written from where it lies, and the file must not tell
// it from a copy: the same rows, the same types, the same refusals.
TEST_F(SqliteFileTest, ALentValueIsWrittenAsACopyWouldBe) {
  // The column s is numeric to SQLite despite its name, so "007" would lose its zeros there while
  // "7" keeps its look. The default of note fills in where a record gives no value.
  const std::string made =
      R"(create table t (id integer primary key, code varchar(3), s string(5), n int, d date,
                         note varchar(10) not null default '-');
         create unique index bycode on t (code);)";
  const std::vector<Record> records = {
      {"abc", "x", 1, "1996-07-04"},                     // a text that fills its field
      {"abcd"},                                          // one that is too long for it
      {"\xc3\xa9\xe2\x82\xac"},                          // two characters in five bytes
      {""},                                              //
      {"ab", "007"},                                     // numerals that the column would change
      {"ac", "7"},                                       // and that it keeps
      {Value::Null(), Value::Null(), "12", "7/4/1996"},  // texts of numbers and dates
      {"abc"},                                           // a duplicate key
      {"k", 12, 3.5, 2.0},                               // numbers into texts
      {"m", Value::Binary("b"), Value::Null(), Value::Null(), Value::Null()},  // a null required
  };
  // Does the same work by lending or by copying and returns all that can be told from outside: the
  // error numbers, and the rows with their stored types. The two results are then compared as
  // plain text.
  const auto written = [&](const std::string& name, bool lends) {
    const std::string file = folder_ / name;
    Sqlite(file, made);
    auto database = engine_.OpenDatabase({file});
    auto table = database->OpenTable("t");
    std::string errors;
    for (const Record& record : records) {
      errors +=
          fmt::format("{} ", ErrorOf([&] {
                        table->AddNew();
                        // Field 0 is the id, which SQLite numbers itself, so the first value of a
                        // record goes to field 1.
                        for (int i = 0; i < std::ssize(record); ++i) {
                          // A lent value has to live until Update has written it; these lie in
                          // records, which outlasts both runs.
                          lends ? table->Lend(i + 1, record[i]) : table->Set(i + 1, record[i]);
                        }
                        table->Update();
                      }));
    }
    // A value of the record itself may change before it is written.
    table->AddNew();
    table->Set(1, "own");
    // This is a reference into the record under construction. The copying run keeps "own" in note
    // while code turns to "new", and the lending run must come to the same although its source is
    // overwritten.
    const Value& own = table->Get(1);
    lends ? table->Lend(5, own) : table->Set(5, own);
    table->Set(1, "new");
    table->Update();
    // A lent value that has changed before the record is written is checked as it is then.
    Value later = "ok";
    errors += fmt::format("{} ", ErrorOf([&] {
                            table->AddNew();
                            // The copying run sets at once what the lent value will have become.
                            // The error may come from setting or from updating, as ErrorOf spans
                            // both.
                            lends ? table->Lend(1, later) : table->Set(1, "much too long");
                            // The lent "ok" would fit the three characters of code, so a check
                            // made only when it was lent would let this longer text through.
                            later.SetText("much too long");
                            table->Update();
                          }));
    // An edit keeps what was lent to it as the current record.
    const Value changed = "sum";
    table->MoveFirst();
    table->Edit();
    lends ? table->Lend(5, changed) : table->Set(5, changed);
    table->Update();
    // Read after the update, this shows whether the current record holds the new note and not only
    // the file.
    errors += Current(*table)[5].ToText();
    // The table and the database are let go before the file is read from outside.
    table.reset();
    database.reset();
    return errors + "\n" +
           Sqlite(file,
                  "select id, quote(code), typeof(code), quote(s), typeof(s), quote(n), "
                  "typeof(n), quote(d), typeof(d), note from t order by id");
  };
  // A difference in an error, a value or a stored type makes the two texts differ.
  EXPECT_EQ(written("lent.mdb", true), written("copied.mdb", false));
}

TEST_F(SqliteFileTest, TellsANullKeyFromANullInARequiredField) {
  OpenMadeBy(
      "create table t (k int not null, note text not null); create unique index byk on t(k)");
  auto table = database_->OpenTable("t");
  // SQLite reports both nulls as the same kind of failure, a broken not null rule. The engine has
  // to see that k belongs to a unique index to call the first a null key.
  EXPECT_EQ(ErrorOf([&] { Add(*table, {Value::Null(), "x"}); }), kNullKey);
  EXPECT_EQ(ErrorOf([&] { Add(*table, {1, Value::Null()}); }), kRequiredField);
}

// Small pages make a log of many frames from little data.
TEST_F(SqliteFileTest, ALongSeriesOfCommitsKeepsTheLogSmallAndLosesNothing) {
  OpenMadeBy("pragma page_size = 512; create table t (n integer primary key, note text)");
  auto table = database_->OpenTable("t");
  const std::string log = file_ + "-wal";
  int64_t largest_log = 0;
  for (int batch = 0; batch < 1000; ++batch) {
    Transaction transaction(engine_);
    for (int n = batch * 50; n < batch * 50 + 50; ++n) Add(*table, {n, std::string(400, 'x')});
    transaction.Commit();
    // The log is measured after every commit, because its size at the end would not show how far
    // it had grown in between.
    if (IsFile(log)) largest_log = std::max(largest_log, FileSize(log));
  }
  // 40,000 frames were committed; a checkpoint each 16,000 lets the log start again.
  EXPECT_GT(largest_log, 0);
  // A frame is a page of 512 bytes with a header of 24, so this bounds the log at 20,000 frames,
  // half of what was committed, with some room above the 16,000.
  EXPECT_LT(largest_log, 20'000 * (512 + 24));
  table.reset();
  database_.reset();
  // Closing has to bring all 1000 batches of 50 records into the file, put the journal mode back
  // and remove the log.
  EXPECT_EQ(Sqlite(file_, "pragma journal_mode; pragma integrity_check; select count(*) from t"),
            "delete\nok\n50000\n");
  EXPECT_FALSE(IsFile(log));
}

TEST_F(SqliteFileTest, SeeksWithoutRegardToCaseWhateverTheCollation) {
  // SQLite's nocase folds only ASCII letters, so neither the plain nor the folded index brings É
  // and é together by itself. The column x numbers the rows, so that a result tells which was
  // found.
  OpenMadeBy(R"(create table t (a text, b text, d date, x);
                create index plain on t (a, b desc); create index days on t (d);
                create index folded on t (a collate nocase, b collate nocase);
                create index loose on t (x);
                insert into t values ('ÉMILE', 'one', '1996-07-04 00:00:00', 1), ('Émile', 'Жук', null, 2),
                  ('émilf', 'жук', null, 3), ('Emile', 'жук', null, 4), ('Émil', 'ЖУК', null, 5);)");
  const auto table = database_->OpenTable("t");
  // Gives the x of the record that was found, or 0 if there is none; no row has a 0 there.
  const auto found = [&](const char* index, const Record& keys) {
    table->SetIndex(index);
    return Seek(*table, keys) ? table->Get("x").ToInteger() : 0;
  };
  for (const char* index : {"plain", "folded"}) {
    // Case is ignored but accents are not, so row 4, Emile without one, must not be taken for a
    // match.
    EXPECT_EQ(found(index, {"émile", "жУК"}), 2) << index;
    EXPECT_EQ(found(index, {"émile", "ONE"}), 1) << index;
    // One key for an index of two fields compares the first field alone.
    EXPECT_EQ(found(index, {"éMIL"}), 5) << index;
    // The key goes on where the stored text ends, and a text that is merely its beginning is no
    // match.
    EXPECT_EQ(found(index, {"émile", "жуки"}), 0) << index;
  }
  EXPECT_EQ(found("days", {"7/4/1996"}), 1);
  EXPECT_EQ(found("loose", {4}), 4);
  // Sorting ignores case as well: rows 1 and 2 are equal in a, and descending by b puts the
  // Cyrillic text before "one".
  EXPECT_EQ(Walk(*database_, {"select x from t where a = 'émile' order by b desc"}), "2 1");
}

// Each kind of table has its own way of telling records apart.
class WalkTest : public SqliteFileTest, public testing::WithParamInterface<const char*> {
 protected:
  // Makes count records with k as 10, 20, 30 and so on and g running 1, 2, null over and over. The
  // index later sorts g downwards with the nulls last.
  std::unique_ptr<Table> Numbers(int count) {
    return OpenMadeBy(fmt::format("create table t {}; create index later on t (g desc);"
                                  "insert into t select value * 10, nullif(value % 3, 0) from "
                                  "generate_series(1, {})",
                                  GetParam(), count))
        .OpenTable("t");
  }
};

TEST_P(WalkTest, VisitsEachRecordOnceWhileKeysChangeAndRecordsComeAndGo) {
  const auto table = Numbers(6);
  table->SetIndex("later");
  // The values of g are 2 for 20 and 50, 1 for 10 and 40, and null for 30 and 60.
  EXPECT_EQ(Walk(*table), "20 50 10 40 30 60");
  ASSERT_TRUE(Seek(*table, {1}));
  // The walk stands on 10. Its new g of 0 moves it behind 40 in the index, and 45 is added with
  // the same g as 40, so both now lie ahead of the walk.
  Change(*table, "g", 0);
  Add(*table, {45, 1});
  ASSERT_TRUE(table->MoveNext());
  // Neither the moved 10 nor the added 45 turns up in what is left.
  EXPECT_EQ(Walk(*table), "40 30 60");

  const auto walk = database_->OpenTable("t");
  // A multiset keeps repeats, so a record that is visited twice would show.
  std::multiset<int64_t> visited;
  for (; walk->HasRecord(); walk->MoveNext()) {
    const int64_t k = walk->Get("k").integer();
    visited.insert(k);
    // These two go before the walk gets to them, so it must pass over them.
    if (k == 20) database_->Execute({"delete from t where k in (45, 60)"});
    // Each change puts the record ahead of the walk again, 10 as 21 for example, and the addition
    // below does so with 12. A walk that simply followed the keys would meet both.
    Change(*walk, "k", k + 11);
    Add(*table, {k + 2});
  }
  EXPECT_THAT(visited, ElementsAre(10, 20, 30, 40, 50));
}

TEST_P(WalkTest, NeverTakesANewRecordForADeletedOne) {
  const auto table = Numbers(1);
  database_->Execute({"delete from t"});
  // In a table with hidden row numbers SQLite gives this record the number that the deleted one
  // had, so the number alone cannot tell them apart.
  Add(*database_, "t", {{5, 5}});
  EXPECT_EQ(ErrorOf([&] { Change(*table, "g", 9); }), kRecordDeleted);
}

TEST_P(WalkTest, ScrollsAndCopiesIntoItselfBeyondWhatMemoryHolds) {
  constexpr int kCount = 30'000;
  const auto table = Numbers(kCount);
  const auto sorted = database_->OpenRecordset({"select k from t where k > 0 order by k desc"});
  // Rows count from 0, so row 0 holds 10 and row 15,000 holds 150,010. The sorted set runs the
  // other way, hence the mirrored row. The list jumps both ways and takes one single step back.
  for (const int row : {kCount - 1, 0, 15'000, 14'999, 29'000}) {
    ASSERT_TRUE(table->MoveToRow(row) && sorted->MoveToRow(kCount - 1 - row));
    EXPECT_EQ(table->Get(0), Value((row + 1) * 10));
    EXPECT_EQ(sorted->Get(0), table->Get(0));
  }
  // This deletes row 29,000, which held 290,010. The later rows each move up by one, so the same
  // row then gives 290,020.
  table->Delete();
  ASSERT_TRUE(table->MoveToRow(29'000));
  EXPECT_EQ(table->Get(0), Value(290'020));

  engine_.BeginTrans();
  int copied = 0;
  for (table->MoveFirst(); table->HasRecord(); table->MoveNext()) {
    // Each copy gets a key just after its original, right in the path of the walk. If the walk
    // took up its own additions, it would go on to copy the copies.
    Add(*table, {table->Get(0).integer() + 1});
    if (++copied % 449 != 0) continue;
    // The walk has to outlast the commits that fall in the middle of it. The last, incomplete
    // group is committed after the loop.
    engine_.CommitTrans();
    engine_.BeginTrans();
  }
  engine_.CommitTrans();
  // One record was deleted above, and each of the others was copied once.
  EXPECT_EQ(copied, kCount - 1);
}

// In the first form SQLite keeps a hidden row number beside the key, in the second the key is that
// number, and in the third there is none at all.
INSTANTIATE_TEST_SUITE_P(, WalkTest,
                         testing::Values("(k int primary key, g int)",
                                         "(k integer primary key, g int)",
                                         "(k int primary key, g int) without rowid"));

TEST_F(SqliteFileTest, SpeaksTheDialect) {
  OpenMadeBy(R"(create table t (n int, "a]b" text, d datetime);
                insert into t values (7, 'Straße 50%', '1996-07-04 13:05:00'), (8, null, null);)");
  // Each query would give something else if it were passed on to SQLite as it is: 7 / 2 would be
  // 3, the wildcards would be % and _ instead of * and ?, and --1 would start a comment rather
  // than subtract -1.
  const std::pair<const char*, const char*> queries[] = {
      {"select n / 2 from t order by 1 desc;", "4 3.5"},
      {"select n from t where [a]]b] like 'STRA?E*'", "7"},
      {"select n from t where [a]]b] not like '%'", "7"},
      {"select left(ucase([a]]b]), 2) & year(d) from t", "ST1996 -"},
      {"select n from t where d between #1996-07-04# and #7/5/96#", "7"},
      {"select n from t where isnull(d) and n mod 2 = 0", "8"},
      {"select n from t where n = 6 --1", "7"},
      {"select max(n) from t where n in (select n from t) group by d order by max(n)", "7 8"},
  };
  for (const auto& [query, values] : queries) EXPECT_EQ(Walk(*database_, {query}), values) << query;

  // OpenRecordset only reads, so statements that delete or make a table are refused. So are stray
  // parentheses, an open quote, a ? without a value, and a function outside the dialect, even with
  // its name in brackets.
  const std::pair<const char*, int> refused[] = {
      {"delete from t", kSyntaxError},
      {"select * into u from t", kSyntaxError},
      {"select * from t where n = 1) or (1 = 1", kSyntaxError},
      {"select * from t where n = 'open", kSyntaxError},
      {"select * from t where n = ?", kSyntaxError},
      {"select load_extension('x')", kSyntaxError},
      {"select [load_extension]('x')", kSyntaxError},
      {"select * from t where [nothing] = 1", kNameNotFound},
      {"select * from nothing", kTableNotFound},
      {"select year([a]]b]) from t", kTypeMismatch},
  };
  for (const auto& [query, error] : refused) {
    EXPECT_EQ(ErrorOf([&] { database_->OpenRecordset({query}); }), error) << query;
  }
}

TEST_F(SqliteFileTest, AnActionKeepsTheTypesIsAllOrNothingAndReachesOtherFiles) {
  OpenMadeBy("create table t (s varchar(3)); insert into t values ('a'), ('bcd')");
  // 'a' & 'x' would fit the three characters but 'bcd' & 'x' does not. The update must then change
  // neither, which the last check confirms.
  EXPECT_EQ(ErrorOf([&] { database_->Execute({"update t set s = s & 'x'"}); }), kFieldTooSmall);

  const std::string other = folder_ / "other.mdb";
  Sqlite(other, "create table t (s text)");
  // The path of the other file is passed as a parameter. Both files have a table t, so the target
  // has to be looked up there and the source here.
  EXPECT_EQ(database_->Execute({"insert into [t] in ? select * from [t]", {other}}), 2);
  EXPECT_EQ(Sqlite(other, "select * from t"), "a\nbcd\n");
}

// What is known of the tables is kept between statements, and must never outlive a change of the
// structure, whoever made it: another program, or ourselves in a transaction that was rolled back
// before another program made a change of the same count.
TEST_F(SqliteFileTest, SeesEveryChangeOfStructureWhoeverMadeIt) {
  OpenMadeBy("create table t (a text); insert into t values ('x')");
  // Each table is described and opened, so that whatever can be kept is.
  const auto agrees_with_a_new_connection = [&] {
    const std::shared_ptr<Database> fresh = engine_.OpenDatabase({file_});
    EXPECT_EQ(database_->TableNames(), fresh->TableNames());
    for (const std::string& table : fresh->TableNames()) {
      EXPECT_EQ(database_->Describe(table), fresh->Describe(table)) << table;
      EXPECT_EQ(database_->OpenTable(table)->def(), fresh->OpenTable(table)->def()) << table;
      EXPECT_EQ(Walk(*database_->OpenTable(table)), Walk(*fresh->OpenTable(table))) << table;
    }
  };
  const char* const kChanges[] = {
      "alter table t add b int",
      "create unique index tb on t (b)",
      "drop index tb",
      "alter table t rename column a to c",
      "create table u (x integer primary key)",
      "drop table t; create table t (d date primary key, e) without rowid",
      "alter table u rename to v",
      "create view w as select * from v",
  };
  for (const char* change : kChanges) {
    // Run before the change as well, so that there is something kept that could be out of date
    // after it.
    agrees_with_a_new_connection();
    Sqlite(file_, change);
    SCOPED_TRACE(change);
    agrees_with_a_new_connection();
  }

  AlterTable(*database_, "v", {{.NewName = "y", .Size = 10, .Type = FieldType::kText}});
  agrees_with_a_new_connection();

  {
    Transaction transaction(engine_);
    database_->CreateTable({"n", {{"ours", FieldType::kText, 5}}});
    // Describing the table makes its definition known within the transaction. The block then ends
    // without a commit, so that knowledge has to go with the rollback.
    EXPECT_EQ(database_->Describe("n").fields.at(0).name, "ours");
  }
  Sqlite(file_, "create table n (theirs int)");
  agrees_with_a_new_connection();
}

TEST_F(SqliteFileTest, TheStampFollowsTheStructureAndAnOpenTableIsNotDropped) {
  OpenMadeBy("create table t (a text)");
  const auto stamp = database_->LastUpdated("t");
  Add(*database_, "t", {{"x"}});
  // Adding a record is no change of structure and must leave the stamp alone; the added column
  // below must move it.
  EXPECT_EQ(database_->LastUpdated("t"), stamp);
  Sqlite(file_, "alter table t add b");
  EXPECT_NE(database_->LastUpdated("t"), stamp);

  const auto open = database_->OpenTable("t");
  EXPECT_EQ(ErrorOf([&] { AlterTable(*database_, "t", {{"b", ""}}); }), kTableInUse);
  // The refused change must leave no half-made table behind.
  EXPECT_THAT(database_->TableNames(), ElementsAre("t"));
}

}  // namespace
}  // namespace qv::db
