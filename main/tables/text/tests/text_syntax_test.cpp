// The rules of text files that need no table: lines, implied decimals, formats and samples.

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "main/common/text_format.h"
#include "main/tables/text/implied_decimals.h"
#include "main/tables/text/line_parser.h"
#include "main/tables/text/text_sampling.h"
#include "tests/support/places.h"

namespace qv {
namespace {

TEST(LineParserTest, SplitsLines) {
  const struct {
    const char* name;
    // Blanks after a delimiter are dropped, while blanks before the first item or after a bare one
    // stay part of the value.
    std::string line;
    std::vector<std::string> items;
    // A stray surround character is noted but does not stop the parsing: 1,"abc,2 still gives
    // three items, the second with its open quote kept as text.
    bool stray = false;
    // Either mark may take several bytes, as the wide cases do, or the surround may be empty, so
    // the parser cannot compare single chars.
    std::string delimiter = ",";
    std::string surround = "\"";
  } cases[] = {
      {"plain", "007,b,c", {"007", "b", "c"}},
      {"empty line", "", {""}},
      {"empty items", R"(,"",)", {"", "", ""}},
      {"blanks", R"( a ,  b , " c " ,d)", {" a ", "b ", " c ", "d"}},
      {"surrounded delimiter", R"(1,"Smith, J",2)", {"1", "Smith, J", "2"}},
      {"doubled quotes", R"("say ""hi"", Al","""")", {R"(say "hi", Al)", "\""}},
      {"quote within a bare item", R"(5" pipe,6" pipe)", {"5\" pipe", "6\" pipe"}},
      {"quote not doubled", R"("5" pipe","x")", {"5\" pipe", "x"}, true},
      {"never closed", R"(1,"abc,2)", {"1", "\"abc", "2"}, true},
      {"closed by the next item", R"("abc,"d",2)", {"\"abc", "d", "2"}, true},
      {"lone quote", "\"", {"\""}, true},
      {"no surround", R"("a,b")", {"\"a", "b\""}, false, ",", ""},
      {"blank as delimiter", R"(a  "b c" d)", {"a", "", "b c", "d"}, false, " "},
      {"wide characters", "¤aÎ¤¤¤Î£", {"aÎ¤", "£"}, false, "Î", "¤"},
      {"wide surround after blanks",
       "1, ¤Smith, J¤,¤¤,¤open,x",
       {"1", "Smith, J", "", "¤open", "x"},
       true,
       ",",
       "¤"},
  };
  for (const auto& c : cases) {
    LineParser parser(c.line, c.delimiter, c.surround);
    // An empty line must not be at its end before its one empty item is read, and a final
    // delimiter promises one more empty item.
    std::vector<std::string> items;
    while (!parser.AtEnd()) parser.ReadItem(items.emplace_back());
    EXPECT_EQ(items, c.items) << c.name;
    EXPECT_EQ(parser.met_stray_quote(), c.stray) << c.name;
  }
}

// With two decimals 12345 becomes 123.45 and a sign at either end is left outside the digits. A
// lone 5 stays as it is, but a 5 after blanks becomes .05, and a text with its own point is not
// touched.
TEST(ImpliedDecimalsTest, PutsThePointBeforeTheLastDigits) {
  const std::pair<std::string, std::string> cases[] = {
      {"12345", "123.45"},   {"5", "5"},
      {"005", "0.05"},       {"    5", "    .05"},
      {"12345-", "123.45-"}, {"-123  ", "-1.23  "},
      {"12.5", "12.5"},      {"    ", "    "},
  };
  // Each pair is copied, because the point is put into the text in place and the cases are const.
  for (auto [text, expected] : cases) {
    InsertImpliedPoint(text, 2);
    EXPECT_EQ(text, expected);
  }
}

TEST(TextFormatTest, TranslatesNamesAndKeys) {
  const struct {
    const char *format, *key, *name, *delimiter;
  } cases[] = {
      {"", "COMMADELIMITED", "COMMA DELIMITED", ""},
      {"CSVDelimited", "COMMADELIMITED", "COMMA DELIMITED", ","},
      {"Tab Delimited", "TABDELIMITED", "TAB DELIMITED", "\t"},
      {"FixedLength", "FIXEDLENGTH", "FIXED LENGTH", ""},
      {"Custom Delimited", "DELIMITED(|)", "CUSTOM DELIMITED", ""},
      {"Delimited())", "DELIMITED(|)", "CUSTOM DELIMITED", ")"},
  };
  // The delimiter passed to TextFormatKey counts for custom formats alone, and it wins over the
  // one within the parentheses, which FormatDelimiter returns.
  for (const auto& c : cases) {
    EXPECT_EQ(TextFormatKey(c.format, "|"), c.key);
    EXPECT_EQ(TextFormatName(c.format), c.name);
    EXPECT_EQ(FormatDelimiter(c.format), c.delimiter);
  }
}

TEST(TextSamplingTest, DetectsTheFormat) {
  const test::TempDir folder;
  // An empty file still yields the comma key, but 70000 characters without a line end yield no
  // format at all.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\"a\",1\t\n\"b\",2\t\n", "COMMADELIMITED"}, {"a\tb\r\nccc\td\r\n", "TABDELIMITED"},
      {"a;b;c\na;b;c\na;b;c\n", "DELIMITED(;)"},    {"a,b\nc,d\n", "FIXEDLENGTH"},
      {"a;b\nccc;d\nlast\n", "COMMADELIMITED"},     {"", "COMMADELIMITED"},
      {std::string(70000, 'x'), std::nullopt},
  };
  for (const auto& [text, key] : cases) {
    // The message is cut to 40 characters so that the long case does not flood the output.
    EXPECT_EQ(DetectTextFormat(folder.Write("a.txt", text)), key) << text.substr(0, 40);
  }
}

TEST(TextSamplingTest, PreviewsLines) {
  const test::TempDir folder;
  const std::string file = folder.Write("a.txt", "1\n2\n3");
  // The last argument is the line to start at, counted from 1, and 0 gives the first line too. A
  // start past the end or a missing file gives an empty text, not an error.
  EXPECT_EQ(ReadPreviewLines(file, 1, 0), "1\r\n");
  EXPECT_EQ(ReadPreviewLines(file, 3, 2), "2\r\n3\r\n\r\n");
  EXPECT_EQ(ReadPreviewLines(file, 3, 5), "");
  EXPECT_EQ(ReadPreviewLines(folder / "missing.txt", 3, 1), "");
  // One endless line is cut at 32000 characters.
  EXPECT_EQ(ReadPreviewLines(folder.Write("b.txt", std::string(40000, 'x')), 5, 1).size(), 32000);
}

}  // namespace
}  // namespace qv
