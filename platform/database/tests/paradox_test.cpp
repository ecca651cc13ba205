// Paradox tables, checked by the reader of another program.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database/drivers/directory/key_index.h"
#include "platform/database/drivers/paradox/primary_index.h"
#include "platform/database/drivers/paradox/table_header.h"
#include "platform/database/errors.h"
#include "platform/database/tests/records.h"
#include "platform/database/tests/table_directory.h"
#include "platform/system/bytes.h"
#include "platform/system/date_time.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/number.h"
#include "platform/system/path.h"
#include "platform/system/text.h"
#include "tests/support/command.h"

namespace qv::db {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace)
using testing::HasSubstr;

// Its Paradox reader fails on about half its starts, by where its memory happens to lie.
std::string ReadBySsconvert(const std::string& file) {
  // The status starts as a failure so that the first attempt is made at all; after that only a
  // failed run leads to another. If all 40 fail, the check below reports the error text of the
  // last one.
  Finished finished{.status = 1};
  for (int attempt = 0; attempt < 40 && finished.status != 0; ++attempt) {
    // The table goes to standard output as bare text. Without quotes a plain split at "|" finds
    // the cells, so a value that itself holds a "|" or a line's end would upset the comparison.
    finished =
        Run({{"ssconvert", "-I", "Gnumeric_paradox:paradox", "-T", "Gnumeric_stf:stf_assistant",
              "-O", "separator=| quoting-mode=never", file, "fd://1"},
             {{"LC_ALL", "C.UTF-8"}}});
  }
  EXPECT_EQ(finished.status, 0) << finished.err;
  return finished.out;
}

// Compares every field of every record, in stored order, with what ssconvert prints. A failed
// ASSERT leaves only this function, so the calling test goes on to its next table.
void ExpectSsconvertAgrees(TableDirectory& tables, const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<std::string> lines = Split(ReadBySsconvert(tables / name), "\n");
  const std::vector<Record> records = tables.Records(Path(name).Stem());
  ASSERT_EQ(lines.size(), records.size() + 2);  // the names, and what follows the last line's end
  for (size_t row = 0; row < records.size(); ++row) {
    const std::vector<std::string> cells = Split(lines[row + 1], "|");
    for (size_t field = 0; field < records[row].size(); ++field) {
      const Value& ours = records[row][field];
      if (ours.IsNumber()) {
        // One side has been through printed text, so numbers may differ by a rounding. at() throws
        // where the other reader gives fewer cells than we have fields, instead of reading past
        // them.
        ASSERT_NEAR(Val(cells.at(field)), ours.ToNumber(), 1e-9) << row;
      } else {
        ASSERT_EQ(cells.at(field),
                  ours.IsDate() ? FormatDate(ours.date(), "yyyy/mm/dd") : ours.ToText())
            << row;
      }
    }
  }
}

// The entries of the PX file's leaves, reached from its root.
void CollectEntries(const std::string& index, int block, int level,
                    std::vector<std::string>& entries) {
  // The header gives the entry's size at 0, its own size at 2 and the block size in KB at 5.
  // Blocks count from 1, so block 1 follows the header directly.
  const size_t size = LoadLe<uint16_t>(index, 0);
  const size_t start = LoadLe<uint16_t>(index, 2) + (block - 1) * index[5] * 1024;
  // The block's own header of 6 bytes keeps, at 4, the place of its last entry and not a count,
  // hence the "<=": with entries of 256 bytes and 512 stored there, the loop reads those at 0, 256
  // and 512.
  for (size_t at = 0; at <= LoadLe<uint16_t>(index, start + 4); at += size) {
    const std::string entry = index.substr(start + 6 + at, size);
    if (level == 1) entries.push_back(entry);
    // An entry is a key and then three numbers of 2 bytes, the first being the block below. They
    // are big-endian with the top bit flipped: the bytes 80 03 mean block 3. Descending in entry
    // order keeps the collected leaves in key order.
    if (level > 1)
      CollectEntries(index, LoadBe<uint16_t>(entry, size - 6) ^ 0x8000, level - 1, entries);
  }
}

std::vector<std::string> IndexEntries(const std::string& index) {
  std::vector<std::string> entries;
  // The root's block number lies at 0x1E and the number of levels at 0x20; with one level the root
  // is itself a leaf.
  CollectEntries(index, LoadLe<uint16_t>(index, 0x1E), index[0x20], entries);
  return entries;
}

TEST(ParadoxTest, ReadsTheSamples) {
  SKIP_WITHOUT_SAMPLES();
  TableDirectory tables("PARADOX 3.X;");
  tables.CopySamples("paradox");
  const std::pair<const char*, int> samples[] = {
      {"AMOUNT.DB", 50}, {"AREACODE.DB", 135}, {"date35.db", 3}, {"County.DB", 3218}};
  for (const auto& [file, count] : samples) {
    EXPECT_EQ(tables->OpenTable(Path(file).Stem())->RecordCount(), count);
    ExpectSsconvertAgrees(tables, file);
  }
  // Memo texts are checked against literals here and do not pass through ssconvert.
  const std::vector<Record> memos = tables.Records("memo");
  ASSERT_EQ(memos.size(), 2);
  EXPECT_EQ(memos[0][1].text().size(), 555);
  EXPECT_THAT(memos[0][1].text(), testing::EndsWith("7890\n"));
  EXPECT_EQ(memos[1], (Record{2, "01234567890\n"}));
}

TEST(ParadoxTest, RebuildsThePrimaryIndexesOfTheSamplesAsTheyWere) {
  SKIP_WITHOUT_SAMPLES();
  TableDirectory tables("PARADOX 4.X;");
  tables.CopySamples("paradox");
  for (const std::string name : {"AMOUNT", "AREACODE"}) {
    const std::string before = tables.folder.Read(name + ".PX");
    // Emptying the file leaves nothing of the old index to copy from. The update sets a field to
    // itself, so the records keep their values while the table is still written, and the index
    // with it.
    tables.folder.Write(name + ".PX", "");
    tables->Execute({fmt::format("update {0} set {1} = {1}", name,
                                 QuoteName(tables->Describe(name).fields[0].name))});
    const std::string after = tables.folder.Read(name + ".PX");
    // The entries are compared as the tree yields them, so blocks may lie elsewhere in the file.
    // Of the header, only bytes 4 to 17 and 0x1E to 0x2C must match, which include the block size,
    // the root and the levels.
    EXPECT_EQ(IndexEntries(after), IndexEntries(before)) << name;
    EXPECT_EQ(after.substr(4, 14), before.substr(4, 14));
    EXPECT_EQ(after.substr(0x1E, 15), before.substr(0x1E, 15));
  }
}

TEST(ParadoxTest, KeepsRecordsInKeyOrderUnderAValidIndex) {
  constexpr int kCount = 1009;
  for (const char* connect : {"PARADOX 3.X;", "PARADOX 4.X;"}) {
    TableDirectory tables(connect);
    std::vector<Record> records;
    for (int i = 0; i < kCount; ++i) {
      // 1009 is prime, so the multiples of 611 meet each rank from 0 to 1008 exactly once, but
      // scattered: 0, 611, 213, 824. Records therefore arrive far out of key order and must be put
      // in place.
      const int rank = i * 611 % kCount;
      // Eighths are exact in binary, so the amounts lose nothing before they are stored.
      records.push_back({fmt::format("k{:04}", rank), rank - 500, rank / -8.0, Date("1996-07-04")});
    }
    // The wide key is there to make the index deep: at most 16 such records fit in a block of 4096
    // bytes, so the 910 that remain below need at least 57 blocks, each with its entry.
    tables.Create({"T",
                   {{"Key", FieldType::kText, 250},
                    {"Short #", FieldType::kInteger},
                    {"Money", FieldType::kCurrency},
                    {"Day", FieldType::kDate}},
                   {{"T#PX", {{"Key"}}, true, true}}},
                  records);
    // This removes the 100 records k0100 to k0199. The one added next falls in the middle of that
    // gap, so it cannot simply go at the end: 1009 - 100 + 1 leaves 910.
    tables->Execute({"delete from t where [Short #] between -400 and -301"});
    Add(*tables.database, "T", {{"k0150", 1, 2.5, Date("2026-01-01")}});
    ExpectSsconvertAgrees(tables, "T.DB");
    // The table's own order, without a sort, must equal the sorted one.
    EXPECT_EQ(Walk(*tables->OpenTable("T")),
              Walk(*tables.database, {"select [key] from t order by [key]"}));

    const std::string table = tables.folder.Read("T.DB");
    const std::string index = tables.folder.Read("T.PX");
    EXPECT_EQ(index[0x20], 2);  // levels
    int indexed = 0;
    for (const std::string& entry : IndexEntries(index)) {
      const int block = LoadBe<uint16_t>(entry, 250) ^ 0x8000;
      // Data blocks follow a header of 2048 bytes, and their first record follows 6 bytes more:
      // block 3 has it at 2048 + 2 * 4096 + 6 = 10246. A leaf entry must repeat that record's key.
      EXPECT_EQ(table.substr(2048 + (block - 1) * 4096 + 6, 250), entry.substr(0, 250));
      // The second number of an entry counts the records in its block, so the sum shows that no
      // block is left out or counted twice.
      indexed += LoadBe<uint16_t>(entry, 252) ^ 0x8000;
    }
    EXPECT_EQ(indexed, kCount - 99);
  }
}

TEST(ParadoxTest, KeepsMemosOfEverySize) {
  TableDirectory tables("PARADOX 4.X;");
  std::vector<Record> records;
  for (const int size : {1, 20, 21, 32, 2048, 2048, 2049, 9000}) {
    // Each note has as many characters as its size says, though "é" takes two bytes in UTF-8. The
    // zero bytes must come back in full, not end at the first one.
    records.push_back({"é" + std::string(size - 1, 'm'), Value::Binary(std::string(size, '\0'))});
  }
  tables.Create({"T", {{"Note", FieldType::kMemo}, {"Bytes", FieldType::kLongBinary}}}, records);
  EXPECT_EQ(tables.Records("T"), records);
}

// A number that is no number, or a time that lies beyond the calendar, is one value that cannot be
// read: it is null and named, and the rest of the table is read.
TEST(ParadoxTest, AValueThatCannotBeReadIsNullAndNamed) {
  TableDirectory tables("PARADOX 4.X;");
  tables.Create({"T", {{"A", FieldType::kText, 3}, {"N", FieldType::kDouble}}},
                {{"a", 1.5}, {"b", 2.5}, {"c", 3.5}});
  const std::string nan(8, '\xFF');
  // The stored form of 2.5 is looked up in the file's bytes and overwritten by as many others, so
  // no later record moves.
  tables.folder.Write("T.DB", ReplaceAll(tables.folder.Read("T.DB"), SortableNumber(2.5), nan));
  const Value null = Value::Null();
  EXPECT_EQ(tables.Records("T"), (std::vector<Record>{{"a", 1.5}, {"b", null}, {"c", 3.5}}));
  const auto table = tables->OpenTable("T");
  // The list of unread values is that of the current record, so the walk must first stand on the
  // second one.
  table->MoveNext();
  ASSERT_EQ(table->unread().size(), 1);
  EXPECT_EQ(table->unread()[0].bytes, "FF FF FF FF FF FF FF FF");
}

TEST(ParadoxTest, RefusesWhatItCannotKeepValid) {
  TableDirectory tables("PARADOX 4.X;");
  // A Paradox primary key consists of the table's first fields, so a key on B alone is refused,
  // and one on A is accepted.
  TableDef def{
      "T", {{"A", FieldType::kText, 3}, {"B", FieldType::kInteger}}, {{"T#PX", {{"B"}}, true}}};
  EXPECT_EQ(ErrorOf([&] { tables.Create(def); }), kInvalidArgument);
  def.indexes[0].fields = {{"A"}};
  // With its top bit flipped, -32768 would be stored as two zero bytes, which Paradox takes for a
  // blank.
  EXPECT_EQ(ErrorOf([&] { tables.Create(def, {{"a", -32768}}); }), kOverflow);

  const std::pair<std::function<void()>, const char*> obstacles[] = {
      {[&] { tables.Patch("T.DB", 0x39, "\x0B"); }, "Paradox 5"},
      {[&] { tables.Patch("T.DB", 0x29, "\xB7"); }, "sort order"},
      {[&] { tables.Patch("T.DB", 0x5C, "\x01"); }, "encrypted"},
      {[&] { tables.folder.Write("T.X02", ""), tables.folder.Write("T.Y02", ""); }, "T.X02"}};
  for (const auto& [place, reason] : obstacles) {
    // Creating the table anew replaces the T.DB that the previous obstacle altered, so each
    // refusal has its own reason.
    tables.Create(def);
    place();
    // Taken after the obstacle is in place: the refusal must come before a single byte of any file
    // changes.
    const auto files = tables.Files();
    EXPECT_THAT(ErrorTextOf([&] { Add(*tables.database, "T", {{"a"}}); }), HasSubstr(reason));
    EXPECT_EQ(tables.Files(), files);
  }
}

// The header keeps a field's size in 8 bits and the record's in 16: what does not fit is refused,
// never written wrapped into a header that describes another table.
TEST(ParadoxTest, WritesNoHeaderWhoseSizesDoNotFit) {
  struct Case {
    int field_size;
    int record_size;
    bool fits;
  };
  // 255 is the most that 8 bits hold, and 256 would wrap to 0. In the last case the field fits and
  // only the record does not, as 65536 wraps to 0 in 16 bits.
  for (const Case& sizes : {Case{255, 255, true}, Case{256, 256, false}, Case{200, 65536, false}}) {
    SCOPED_TRACE(sizes.record_size);
    const paradox::TableHeader header{.record_size = sizes.record_size,
                                      .fields = {{.name = "A", .size = sizes.field_size}}};
    if (sizes.fits) {
      const std::string file = paradox::EmptyTableFile(header, "T");
      EXPECT_EQ(LoadLe<uint16_t>(file, 0), sizes.record_size);
    } else {
      EXPECT_EQ(ErrorOf([&] { paradox::EmptyTableFile(header, "T"); }), kInvalidOperation);
    }
  }
}

// A table read from another program's file may have a key nearly as wide as a block. Its index then
// needs blocks so large that the place of their last entry leaves 16 bits: that is refused, not
// written wrapped.
TEST(ParadoxTest, WritesNoIndexBlockWhosePlacesDoNotFit) {
  constexpr int kFieldSize = 250;
  // Keys of 80 and 128 fields take 20000 and 32000 bytes, and an entry 6 more. A fourth entry in
  // one block would start at 3 * 20006 = 60018, which fits in 16 bits, or at 3 * 32006 = 96018,
  // which does not.
  for (const auto& [key_fields, fits] : {std::pair{80, true}, std::pair{128, false}}) {
    SCOPED_TRACE(key_fields);
    paradox::TableHeader header{.block_size = 32768, .key_fields = key_fields};
    // The "<=" adds one field beyond the key; even so the wider record, 32250 bytes, fits in a
    // block of 32768.
    for (int i = 0; i <= key_fields; ++i) {
      header.fields.push_back(
          {.name = fmt::format("F{}", i), .size = kFieldSize, .offset = i * kFieldSize});
    }
    header.record_size = (key_fields + 1) * kFieldSize;
    std::vector<paradox::BlockSummary> blocks;
    for (uint16_t number = 1; number <= 4; ++number) {
      blocks.push_back(
          {.first_key = std::string(header.key_size(), 'k'), .number = number, .records = 1});
    }
    const TableDirectory tables("PARADOX 4.X;");
    const int error = ErrorOf([&] { paradox::WritePrimaryIndex(tables / "T.DB", header, blocks); });
    EXPECT_EQ(error, fits ? 0 : kInvalidOperation);
    // A refused index must leave no file behind, not even a partial one.
    EXPECT_EQ(IsFile(tables / "T.PX"), fits);
  }
}

}  // namespace
}  // namespace qv::db
