/*
 * Runs the engine on real files in a temporary folder, and tests value conversion and connect
 * string parsing on their own. Failures are compared as error numbers taken through ErrorOf, where
 * 0 stands for success. Outcomes on disk are mostly read back by the Sqlite helper or the file
 * system rather than by the engine that wrote them, so an engine that merely agrees with itself
 * does not pass. Engines and databases are local to each test, while the process-wide file size
 * limit that one test lowers has to be put back before that test goes on.
 */
#include "platform/database/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/database/drivers/btrieve_dictionary.h"
#include "platform/database/errors.h"
#include "platform/database/table_def.h"
#include "platform/database/tests/records.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;
using testing::HasSubstr;

const TableDef kNotes{"Notes", {{"Text", FieldType::kMemo}}};

// The same kind and the same bits: a double's sign of zero counts.
bool Identical(const Value& a, const Value& b) {
  // The kind comes first, so a whole number that came back as a real counts as changed even if the
  // two are numerically equal.
  if (a.kind() != b.kind()) return false;
  if (a.kind() == Value::Kind::kReal) {
    // Bits also let a NaN match itself, which == on doubles never does; the list below holds one,
    // and the generated doubles may add more.
    return std::bit_cast<uint64_t>(a.real()) == std::bit_cast<uint64_t>(b.real());
  }
  return a == b;
}

// A field stores what StoresUnchanged allows without converting it, so Coerce must give that value
// back as it is, without a word, for every type of field: the edges of each range above all, and
// many generated values.
TEST(CoerceTest, GivesBackWhatItWouldStoreUnchanged) {
  const double largest = std::numeric_limits<double>::max();
  // The integers stand on both sides of the limits of 8, 16 and 32 bits. 9007199254740993 is 2^53
  // + 1, the first positive whole number a double cannot hold, so a detour through double would
  // show.
  std::vector<Value> values = {0,
                               -1,
                               255,
                               256,
                               -32768,
                               32767,
                               32768,
                               -32769,
                               INT32_MIN,
                               INT32_MAX,
                               int64_t{INT32_MAX} + 1,
                               int64_t{INT32_MIN} - 1,
                               INT64_MIN,
                               INT64_MAX,
                               9007199254740993LL,
                               0.0,
                               -0.0,
                               1.5,
                               -largest,
                               largest,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::nan(""),
                               Date("1996-07-04"),
                               Date("1996-07-04 12:30:01"),
                               Date("0100-01-01"),
                               Date("9999-12-31 23:59:59"),
                               DateTime(),
                               Value::Null(),
                               Value(),
                               "12",
                               Value::Binary("b")};
  // The fixed seed gives the same values in every run, so a failure can be repeated.
  std::mt19937_64 random(22);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t bits = random();
    // The shift of 0 to 63 places spreads the numbers over all magnitudes: a shift of 56 leaves
    // one from -128 to 127. Unshifted, nearly all would lie far outside 32 bits and only the
    // widest fields would be tried.
    values.emplace_back(static_cast<int64_t>(bits) >> (bits % 64));
    values.emplace_back(std::bit_cast<double>(random()));
  }
  // The fields l and w share a type and differ only in size, so the range has to follow the size
  // as well.
  const std::vector<FieldDef> fields = {
      {"b", FieldType::kByte},     {"i", FieldType::kInteger},
      {"l", FieldType::kLong},     {"w", FieldType::kLong, kWideLongSize},
      {"c", FieldType::kCounter},  {"x", FieldType::kDouble},
      {"s", FieldType::kSingle},   {"m", FieldType::kCurrency},
      {"d", FieldType::kDate},     {"y", FieldType::kYesNo},
      {"t", FieldType::kText, 10}, {"o", FieldType::kMemo},
  };
  int unchanged = 0;
  for (const FieldDef& field : fields) {
    for (const Value& value : values) {
      // A pair that StoresUnchanged turns down is not judged here: it may convert, fail or even
      // come back the same.
      if (!StoresUnchanged(value, field)) continue;
      ++unchanged;
      SCOPED_TRACE(testing::Message() << field.name << " " << value);
      Value stored;
      EXPECT_EQ(ErrorOf([&] { Coerce(value, field, stored); }), 0);
      EXPECT_TRUE(Identical(stored, value)) << stored;
    }
  }
  // Keeps the test from passing on nothing. The loops try 12 fields with 4033 values each, and a
  // StoresUnchanged that refused them all would leave every check above unvisited.
  EXPECT_GT(unchanged, 4000);
}

TEST(EngineTest, SaysWhyADatabaseDoesNotOpenAndCreatesNothing) {
  const TempDir folder;
  const std::string junk = folder.Write("junk.mdb", std::string(5000, 'x'));
  // The last three cases open one and the same file: the connect string decides whether it counts
  // as corrupted, as the wrong format, or as beyond the installed drivers.
  const std::pair<OpenRequest, int> cases[] = {
      {{folder / "none.mdb"}, kDatabaseNotFound},
      {{folder / "no/none.mdb"}, kInvalidPath},
      {{folder.path()}, kCannotOpen},
      {{junk}, kCorrupted},
      {{junk, "BTRIEVE;"}, kUnexpectedFormat},
      {{junk, "CLAY TABLET;"}, kDriverNotInstalled},
  };
  Engine engine;
  for (const auto& [request, error] : cases) {
    EXPECT_EQ(ErrorOf([&] { engine.OpenDatabase(request); }), error) << request.name;
  }
  EXPECT_EQ(ErrorOf([&] { engine.CreateDatabase(junk); }), kDatabaseExists);
  // SQLite by default creates a missing file on opening, so this shows that the failed requests
  // for none.mdb left nothing behind.
  EXPECT_THAT(ListFiles(folder.path()), ElementsAre("junk.mdb"));
}

TEST(EngineTest, AFileHeldExclusivelyIsTheReservedError) {
  const TempDir folder;
  Engine holder;
  holder.CreateDatabase(folder / "a.mdb");
  const auto held = holder.OpenDatabase({.name = folder / "a.mdb", .exclusive = true});
  // Within one engine a second request gets the database already held, even with the path spelled
  // in other case and with a "./" in it. The refusal below is for another engine.
  EXPECT_EQ(holder.OpenDatabase({folder / "./A.MDB"}), held);
  EXPECT_THAT([&] { Engine().OpenDatabase({folder / "a.mdb"}); },
              testing::Throws<Error>(AllOf(testing::Property(&Error::number, kReservedError),
                                           testing::Property(&Error::what, HasSubstr("(-8182)")))));
}

TEST(EngineTest, ATransactionCoversADatabaseThatIsOpenedAndLetGoWithinIt) {
  const TempDir folder;
  Engine engine;
  engine.CreateDatabase(folder / "a.mdb")->CreateTable(kNotes);
  // The first pass ends without Commit, so the Transaction rolls back as it goes out of scope;
  // only the second pass commits.
  for (const char* note : {"dropped", "kept"}) {
    Transaction transaction(engine);
    // The database returned here is released at the end of this statement, while the transaction
    // is still open, and its work must still follow the transaction's end.
    Add(*engine.OpenDatabase({folder / "a.mdb"}), "Notes", {{note}});
    if (note[0] == 'k') transaction.Commit();
  }
  EXPECT_EQ(Sqlite(folder / "a.mdb", "select * from Notes"), "kept\n");
  EXPECT_EQ(ErrorOf([&] { engine.CommitTrans(); }), kNoTransaction);
}

TEST(EngineTest, TheLastDatabaseIsNotCommittedWhenAnotherCannotBe) {
  const TempDir folder;
  Engine engine;
  const auto source = engine.CreateDatabase(folder / "source.mdb");
  const auto destination = engine.CreateDatabase(folder / "destination.mdb");
  source->ReplaceTable(kNotes, [](Table& fresh) { Add(fresh, {"only copy"}); });
  destination->CreateTable(kNotes);

  // This is a move between files: the source is emptied and the destination filled. Were the
  // source committed although the destination failed, the only copy would be lost, so CommitTrans
  // is told to leave the source for last.
  engine.BeginTrans();
  source->EmptyTable("Notes");
  Add(*destination, "Notes", {{std::string(1'000'000, 'x')}});
  {
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit is lowered. With the hard limit kept, an unprivileged process may raise
    // the soft one again.
    const rlimit full_disk{200'000, usual.rlim_max};
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, which the engine can report.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full_disk);
    const ScopeExit restore([&] { setrlimit(RLIMIT_FSIZE, &usual); });
    EXPECT_EQ(ErrorOf([&] { engine.CommitTrans(source.get()); }), kDiskError);
  }
  // A commit that fails still ends the transaction, with both databases rolled back and usable.
  EXPECT_EQ(engine.transaction_depth(), 0);
  EXPECT_EQ(Walk(*source->OpenTable("Notes")), "only copy");
  Add(*destination, "Notes", {{"usable"}});
  EXPECT_EQ(Sqlite(folder / "destination.mdb", "select * from Notes"), "usable\n");
}

TEST(EngineTest, CompactsIntoANewFile) {
  const TempDir folder;
  // SQLite keeps the pages of deleted rows in the file, so a.mdb stays near 900,000 bytes although
  // one small row is left.
  Sqlite(folder / "a.mdb",
         "create table t (x); insert into t values (zeroblob(900000)), (1);"
         "delete from t where x <> 1");
  std::filesystem::permissions(folder / "a.mdb", std::filesystem::perms(0640));
  Engine().CompactDatabase(folder / "a.mdb", folder / "b.mdb");
  EXPECT_LT(FileSize(folder / "b.mdb"), 50'000);
  EXPECT_EQ(Sqlite(folder / "b.mdb", "select * from t"), "1\n");
  // A private database stays private.
  EXPECT_EQ(std::filesystem::status(folder / "b.mdb").permissions(), std::filesystem::perms(0640));
}

TEST(EngineTest, DropsABtrieveTableOnlyWhileTheDriverIsInstalled) {
  const TempDir folder;
  Engine engine;
  CreateDataDictionary(engine, folder.path());
  DataDictionary dictionary;
  // The semicolon in front of the library's name is what makes the driver count as not installed;
  // the second settings file differs in nothing else. The same engine must heed the new file at
  // once.
  engine.SetSettingsFile(folder.Write("off.ini", "[Installable ISAMs]\nBtrieve=;btrv200.dll\n"));
  EXPECT_EQ(DDLOpenDataDictionary(engine, folder.path(), dictionary), kDriverNotInstalled);

  engine.SetSettingsFile(folder.Write("on.ini", "[Installable ISAMs]\nBtrieve=btrv200.dll\n"));
  ASSERT_EQ(DDLOpenDataDictionary(engine, folder.path(), dictionary), 0);
  dictionary->CreateTable(kNotes);
  EXPECT_EQ(DDLDropTable(dictionary, "NOTES"), 0);
  EXPECT_EQ(DDLDropTable(dictionary, "NOTES"), kTableNotFound);
  EXPECT_EQ(DDLCloseDataDictionary(dictionary), 0);
}

TEST(ConnectStringTest, MasksPasswords) {
  // A braced value runs to its closing brace, so the semicolon inside does not end it and the
  // doubled brace stands for one. Only the first = separates name from value: all of x=y is
  // masked.
  EXPECT_EQ(MaskPasswords("ODBC;DSN=A; pwd ={a;}}b=c};UID=me;Password=x=y"),
            "ODBC;DSN=A; pwd =***;UID=me;Password=***");
  // A brace that is never closed masks everything to the end, so no remainder of the password
  // shows.
  EXPECT_EQ(MaskPasswords("PWD={never;closed"), "PWD=***");
  EXPECT_EQ(MaskPasswords("DBASE III;"), "DBASE III;");
}

TEST(ConnectStringTest, CutsAtEachSemicolonOutsideBraces) {
  // Each semicolon outside braces gives one more part, so an empty string has one empty part and a
  // trailing semicolon leaves an empty one at the end. Blanks and braces stay in the parts as
  // written.
  const struct {
    const char* connect;
    std::vector<std::string_view> parts;
  } kCases[] = {
      {"", {""}},
      {"DBASE III;", {"DBASE III", ""}},
      {"ODBC;DSN=A; PWD={a;}}b=c};DBQ=x", {"ODBC", "DSN=A", " PWD={a;}}b=c}", "DBQ=x"}},
      {"ODBC;PWD = {a;DBQ=b} ;UID=me", {"ODBC", "PWD = {a;DBQ=b} ", "UID=me"}},
      {"ODBC;PWD={never;closed", {"ODBC", "PWD={never;closed"}},
  };
  for (const auto& each : kCases) EXPECT_EQ(ConnectParts(each.connect), each.parts) << each.connect;
}

}  // namespace
}  // namespace qv::db
