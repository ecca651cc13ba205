/*
 * Runs detection, opening and a full read over a text file and its TEXT.INI while one of them is
 * damaged, for both line ends and both formats. What is read must agree with the table's own
 * record count.
 */
#include "main/tables/tests/tables_fixture.h"
#include "main/tables/text/text_sampling.h"
#include "platform/system/text.h"
#include "tests/support/damage.h"

namespace qv::test {
namespace {

// Also with lines that end with CR alone, which are read another way.
TEST_F(TablesTest, SurvivesDamagedTextFilesAndDescriptions) {
  for (const char* line_end : {"\r\n", "\r"}) {
    const auto lines = [&](std::string_view text) { return ReplaceAll(text, "\n", line_end); };
    const std::string file =
        home.Write("a.txt", lines("\"Name\",Sum\n\"Zoë \"\"Z\"\"\",-12345\n,\"\"\n"));
    const std::string ini = home.Write(
        "TEXT.INI",
        lines("[a.txt]\nCol1=\"Name\" Char Width 9 Start 2\nCol2=Sum Numeric Width 8.2\n"));
    TableRow row = TextTable(file);
    row.implied_decimals = 2;
    const auto read = [&] {
      DetectTextFormat(file);
      if (const auto table = tables.OpenForReading(TableDescription(row))) {
        EXPECT_EQ(table->dvRecordCount(), std::ssize(ReadAll(*table)));
      }
    };
    // Undamaged, the three lines give two records, as the names line is none. Without this check
    // the reads below could pass on a table that never opens, because `read` skips those.
    ASSERT_EQ(ReadAll(*tables.OpenForReading(TableDescription(row))).size(), 2) << line_end;
    for (const char* format : {"Comma Delimited", "Fixed Length"}) {
      row.ascii_format = format;
      ReadDamaged(file, 300, read);
      ReadDamaged(ini, 300, read);
    }
  }
}

}  // namespace
}  // namespace qv::test
