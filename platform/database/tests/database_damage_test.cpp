// Damaged database files, what a repair gets out of them, and garbled statements.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/damage.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::ElementsAre;

// Builds a small SQLite database, ruins it at known offsets and checks what the engine reports and
// what a repair saves. MakeFile writes the sound file, a test overwrites or cuts its bytes,
// ReadEverything shows that the damage is noticed, and RepairDatabase rebuilds the file. The sound
// contents have to be taken before the damage, because the repaired ones are measured against
// them. The last tests leave the choice of damage to shared helpers.
constexpr size_t kPage = 1024;

// The root of `numbers` is page 2, and its last records lie at the end of the file.
std::string MakeFile(const TempDir& folder) {
  // The page size must equal kPage, or the tests would hit other bytes than page 2. The even ids 2
  // to 2000 make 1,000 records, and the delete takes the 200 from 202 to 600, which leaves 800.
  // The note of 5,000 characters spills over several pages, and its record was stored before the
  // column `later` existed, so that the 7 comes from the schema alone.
  Sqlite(folder / "a.mdb", R"(
      pragma page_size = 1024; pragma secure_delete = off;
      create table numbers (id integer primary key, word text, half real);
      create table pairs (v, k text primary key) without rowid;
      create table notes (note); create index "notes.Index1" on notes (note);
      create view few as select * from numbers limit 3;
      insert into pairs select -value, 'key' || value from generate_series(1, 200);
      insert into notes values (printf('%.5000c', 'n'));
      alter table notes add later default 7;
      insert into numbers select value * 2, 'word' || value, value / 2.0 from generate_series(1, 1000);
      delete from numbers where id between 201 and 600;)");
  return folder / "a.mdb";
}

// A new engine opens the file at each call, so nothing held by an earlier one can hide the damage.
// Every table is read to its end, since damage in one page shows only when that page is reached.
void ReadEverything(const std::string& file) {
  Engine engine;
  const auto database = engine.OpenDatabase({file});
  for (const std::string& table : database->TableNames()) AllRecords(*database->OpenTable(table));
}

TEST(RepairTest, RecoversEveryRecordThatIsStillThere) {
  const std::pair<const char*, std::function<void(std::string&)>> damages[] = {
      {"header", [](std::string& bytes) { bytes.replace(0, 100, 100, '\xff'); }},
      {"schema page", [](std::string& bytes) { bytes.replace(0, 200, 200, '\0'); }},
      {"root of a table", [](std::string& bytes) { bytes.replace(kPage, kPage, kPage, 'x'); }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    const TempDir folder;
    const std::string file = MakeFile(folder);
    const std::string sound = Sqlite(file, ".dump");
    std::string bytes = ReadFile(file);
    damage(bytes);
    folder.Write("a.mdb", bytes);
    ASSERT_EQ(ErrorOf([&] { ReadEverything(file); }), kCorrupted);

    Engine().RepairDatabase(file);
    const std::string repaired = Sqlite(file, ".dump");
    // Lines are looked for one by one, so a repair may write the records in another order.
    for (const std::string& line : Split(sound, "\n"))
      ASSERT_THAT(repaired, testing::HasSubstr(line));
    // A count above 800 would mean that deleted records had come back from pages no longer in use.
    EXPECT_EQ(Sqlite(file, "pragma integrity_check; select count(*) from numbers"), "ok\n800\n");
    EXPECT_EQ(folder.Read("a.mdb-damaged"), bytes);
  }
}

// Each copy of a damaged file may be all that is left of some record, and none is more open than
// the file was.
TEST(RepairTest, KeepsEveryDamagedCopyAndThePermissions) {
  namespace fs = std::filesystem;
  const TempDir folder;
  const std::string file = MakeFile(folder);
  const std::string sound = ReadFile(file);
  std::string damaged[2] = {sound, sound};
  // The two damages differ in one letter, so that the copies can be told apart afterwards.
  damaged[0].replace(kPage, kPage, kPage, 'x');
  damaged[1].replace(kPage, kPage, kPage, 'y');
  for (const std::string& bytes : damaged) {
    folder.Write("a.mdb", bytes);
    fs::permissions(file, fs::perms(0640));
    Engine().RepairDatabase(file);
  }
  EXPECT_THAT(ListFiles(folder.path()), ElementsAre("a.mdb", "a.mdb-damaged", "a.mdb-damaged2"));
  EXPECT_TRUE(folder.Read("a.mdb-damaged") == damaged[0]);
  EXPECT_TRUE(folder.Read("a.mdb-damaged2") == damaged[1]);
  for (const std::string& name : ListFiles(folder.path())) {
    EXPECT_EQ(fs::status(folder / name).permissions(), fs::perms(0640)) << name;
  }
}

TEST(RepairTest, KeepsTheFrontOfATruncatedFile) {
  const TempDir folder;
  const std::string file = MakeFile(folder);
  Sqlite(file, "pragma journal_mode = wal");
  // The losses add up, as the size is taken anew each time: first 10 bytes, then 3,072 more, 3,082
  // in all.
  for (const size_t lost : {size_t{10}, 3 * kPage}) {
    File(file, File::Mode::kUpdate).Truncate(FileSize(file) - lost);
    ASSERT_EQ(ErrorOf([&] { Engine().OpenDatabase({file}); }), kCorrupted);
    // A refused open must not leave the side files of the write-ahead log behind.
    EXPECT_THAT(ListFiles(folder.path()), ElementsAre("a.mdb"));
  }
  Engine().RepairDatabase(file);
  EXPECT_EQ(
      Sqlite(
          file,
          "select count(*) between 600 and 799, min(id) from numbers; select count(*) from pairs"),
      "1|2\n200\n");
}

TEST(RepairTest, LeavesASoundFileAndAHopelessOneAsTheyWere) {
  const TempDir folder;
  const std::string sound = ReadFile(MakeFile(folder)), junk(9000, '\r');
  Engine().RepairDatabase(folder / "a.mdb");
  EXPECT_EQ(ErrorOf([&] { Engine().RepairDatabase(folder.Write("b.mdb", junk)); }), kCorrupted);

  // So does one whose saved records cannot be made whole.
  std::string damaged = sound;
  damaged.replace(kPage, kPage, kPage, 'x');
  folder.Write("c.mdb", damaged);
  // The second argument is called during the repair and may reject the result by throwing. Its
  // error reaches the caller, and the damaged file keeps its name and its bytes.
  const auto refuse = [](const Path&) { throw Error(kCorrupted, "Not enough was saved."); };
  EXPECT_EQ(ErrorOf([&] { Engine().RepairDatabase(folder / "c.mdb", refuse); }), kCorrupted);

  EXPECT_THAT(ListFiles(folder.path()), ElementsAre("a.mdb", "b.mdb", "c.mdb"));
  EXPECT_EQ(folder.Read("a.mdb"), sound);
  EXPECT_EQ(folder.Read("b.mdb"), junk);
  EXPECT_TRUE(folder.Read("c.mdb") == damaged);
}

TEST(DatabaseDamageTest, OwnFormat) {
  const TempDir folder;
  const std::string file = MakeFile(folder);
  ReadDamaged(file, 25, [&] {
    // Damage that the read does not notice needs no repair. Otherwise the same full read runs
    // again on what the repair made.
    if (ErrorOf([&] { ReadEverything(file); }) == 0) return;
    Engine().RepairDatabase(file);
    ReadEverything(file);
  });
}

TEST(DatabaseDamageTest, AccessFiles) {
  SKIP_WITHOUT_SAMPLES();
  const TempDir folder;
  for (const char* name : {"delTestV1997.mdb", "fixedNumericTestV2000.mdb"}) {
    const std::string file =
        folder.Write(name, ReadFile((SamplesDir() / "access" / name).string()));
    ReadDamaged(file, 10, [&] { ReadEverything(file); });
  }
}

TEST(DatabaseDamageTest, Statements) {
  const TempDir folder;
  Engine engine;
  const auto database = engine.OpenDatabase({MakeFile(folder)});
  const std::string select =
      R"(select [numbers].* from numbers where (ucase(word) like "W*" or id in (1e1, #1/2/96#)) and id = true order by id)";
  // Both an error and a result will do here. One database serves all 500 statements, so a
  // statement also meets whatever the ones before it left behind.
  for (unsigned seed = 0; seed < 500; ++seed)
    ErrorOf([&] { database->OpenRecordset({Damaged(select, seed)}); });
  EXPECT_EQ(database->OpenTable("numbers")->RecordCount(), 800);
}

}  // namespace
}  // namespace qv::db
