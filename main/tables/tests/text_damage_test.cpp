/*
 * Reads a small delimited file and its TEXT.INI over and over while either is damaged, once as
 * delimited and once as fixed-length text.
 */
#include "main/tables/tests/tables_fixture.h"
#include "main/tables/text_sampling.h"
#include "tests/support/damage.h"

namespace qv::test {
namespace {

TEST_F(TablesTest, SurvivesDamagedTextFilesAndDescriptions) {
  const std::string file =
      home.Write("a.txt", "\"Name\",Sum\r\n\"Zoë \"\"Z\"\"\",-12345\r\n,\"\"\r\n");
  const std::string ini =
      home.Write("TEXT.INI",
                 "[a.txt]\r\nCol1=\"Name\" Char Width 9 Start 2\r\nCol2=Sum Numeric Width 8.2\r\n");
  TableRow row = TextTable(file);
  row.implied_decimals = 2;
  // Holds `row` by reference, so each format set in the loop below applies to the next reads. A
  // table that does not open is passed over.
  const auto read = [&] {
    dvDetectFileType(file);
    if (const auto table = tables.OpenForReading(TableDescription(row))) {
      EXPECT_EQ(table->dvRecordCount(), std::ssize(ReadAll(*table)));
    }
  };
  for (const char* format : {"Comma Delimited", "Fixed Length"}) {
    row.ascii_format = format;
    ReadDamaged(file, 300, read);
    ReadDamaged(ini, 300, read);
  }
}

}  // namespace
}  // namespace qv::test
