/*
 * Checks how the engine reads Access databases, using sample files and the output of mdb-export as
 * the reference. Tests that need an altered or shortened database write their own copy to a
 * temporary folder, so the samples stay as they are.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/database/engine.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/system/file.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/places.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)

std::string Sample(const char* name) { return SamplesDir() / "access" / name; }

// mdb-export prints every value as text, so each is compared as its field would store it.
void ExpectAsExported(const std::string& file, Table& table) {
  std::vector<Record> exported;
  // The values are split at "|" and at line ends, so a sample whose text holds either can't be
  // compared this way.
  for (const std::string& line : Split(OutputOf({"mdb-export", "-H", "-Q", "-d", "|", "-D", "%F",
                                                 "-T", "%F %T", file, table.def().name}),
                                       "\n")) {
    if (line.empty()) continue;
    Record& record = exported.emplace_back();
    for (const std::string& text : Split(line, "|")) {
      // The record's size before the new value is added is the position of the field that this
      // text belongs to.
      const FieldDef& field = table.def().fields.at(record.size());
      // An empty column is taken as null even for a Text field, where Coerce would keep an empty
      // string.
      Coerce(text.empty() ? Value() : text, field, record.emplace_back());
    }
  }
  EXPECT_EQ(AllRecords(table), exported);
}

TEST(AccessTest, ReadsWhatTheExportToolDoes) {
  SKIP_WITHOUT_SAMPLES();
  const std::pair<const char*, int> samples[] = {
      {"testV1997.mdb", 2}, {"delTestV1997.mdb", 2}, {"fixedNumericTestV2000.mdb", 1}};
  for (const auto& [name, records] : samples) {
    SCOPED_TRACE(name);
    Engine engine;
    const auto database = engine.OpenDatabase({Sample(name)});
    // Counted over all tables, because an empty export and an empty table would compare as equal.
    int64_t count = 0;
    for (const std::string& table : database->TableNames()) {
      count += database->OpenTable(table)->RecordCount();
      ExpectAsExported(Sample(name), *database->OpenTable(table));
    }
    EXPECT_EQ(count, records);
  }
}

// Access counts the days before 30 December 1899 backward, and their time of day forward.
TEST(AccessTest, ADateBeforeDayZeroKeepsItsTimeOfDay) {
  SKIP_WITHOUT_SAMPLES();
  // The eight bytes of a double as they lie in memory. Old and new are equally long, so replacing
  // them moves nothing else in the file.
  const auto bytes = [](double days) { return std::string(reinterpret_cast<char*>(&days), 8); };
  std::string file = ReadFile(Sample("testV1997.mdb"));
  file = ReplaceAll(file, bytes(29932), bytes(-94.430034722));  // 12/12/1981
  file = ReplaceAll(file, bytes(27293), bytes(-1.1));           // 09/21/1974
  const TempDir folder;
  Engine engine;
  const auto database = engine.OpenDatabase({folder.Write("old.mdb", file)});
  // -94.430034722 is 94 days before 30 December 1899, 27 September, and 0.430034722 of a day
  // forward is 10:19:15. Likewise -1.1 is 29 December at 02:24.
  EXPECT_EQ(Walk(*database->OpenTable("Table1"), 6), "09/27/1899 10:19:15 12/29/1899 02:24:00");
}

TEST(AccessTest, ServesQueriesAndLookUpsButNoWrite) {
  SKIP_WITHOUT_SAMPLES();
  Engine engine;
  const auto database = engine.OpenDatabase({Sample("testV1997.mdb")});
  EXPECT_EQ(Walk(*database, {"select a from table1 where b like 'HIJ*'"}), "abcdefg");
  const auto table = database->OpenTable("TABLE1");
  table->SetIndex("PrimaryKey");
  // The key is stored in lower case, so this also shows that a seek ignores case.
  EXPECT_TRUE(Seek(*table, {"ABCDEFG"}));

  EXPECT_EQ(ErrorOf([&] { table->AddNew(); }), kReadOnly);
  EXPECT_EQ(ErrorOf([&] { database->Execute({"delete from table1"}); }), kReadOnly);
  EXPECT_EQ(ErrorOf([&] { database->EmptyTable("table1"); }), kReadOnly);
}

TEST(AccessTest, ATruncatedFileIsNeverAShortTable) {
  SKIP_WITHOUT_SAMPLES();
  const std::string whole = ReadFile(Sample("delTestV1997.mdb"));
  const TempDir folder;
  // Cuts the file at each multiple of 2048 bytes, the page size of this Access format.
  for (size_t size = 2048; size < whole.size(); size += 2048) {
    const std::string file = folder.Write("cut.mdb", whole.substr(0, size));
    const int error = ErrorOf([&] {
      Engine engine;
      const auto database = engine.OpenDatabase({file});
      EXPECT_EQ(database->OpenTable("Table")->RecordCount(), 2);
    });
    // 0 means that nothing was thrown, and then the count inside the lambda must have been the
    // full 2. A cut may go unnoticed only if no record is lost.
    EXPECT_THAT(error, testing::AnyOf(0, kCorrupted)) << size;
  }
}

}  // namespace
}  // namespace qv::db
