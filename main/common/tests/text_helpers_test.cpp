/*
 * Checks the small text helpers: tags, list splitting, removal and counting, capitals in names,
 * dates and file names. Most tests run a table of inputs with their expected results, so a new
 * rule is usually a new row. The date order test instead compares two readers on many generated
 * texts, and the file name test works in a real temporary directory.
 */
#include <gmock/gmock.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/common/connect.h"
#include "main/common/conversions.h"
#include "main/common/file_names.h"
#include "main/common/tag.h"
#include "main/common/tokens.h"
#include "platform/system/file.h"
#include "tests/support/main/scripted_user.h"
#include "tests/support/places.h"

namespace qv {
namespace {

using testing::ElementsAre;

TEST(Tag, AnItemReplacesTheOneOfItsKeyword) {
  std::string tag;
  AddTag(tag, "setupid[12]");
  // The leading blank comes from joining an empty tag to the new item; the next AddTag trims it.
  EXPECT_EQ(tag, " SETUPID[12]");
  AddTag(tag, "dbname", "d:\\my [data");
  AddTag(tag, "SETUPID[13]");
  // SETUPID moves to the end because it is removed and appended anew. The "[" within the path does
  // no harm, as a value runs to the first "]".
  EXPECT_EQ(tag, "DBNAME[D:\\MY [DATA] SETUPID[13]");
  EXPECT_EQ(GetTag(tag, "DbName"), "D:\\MY [DATA");
  EXPECT_EQ(GetTag2("tt[Open a Setup]", "TT"), "Open a Setup");
}

TEST(Tag, ALongerKeywordIsAnotherKeyword) {
  EXPECT_EQ(GetTag("TABLEID1[3]", "TABLEID"), "");
  // SRCTABLEID[3] is passed over because no blank stands before its TABLEID.
  EXPECT_EQ(GetTag("SRCTABLEID[3] TABLEID[5]", "TABLEID"), "5");
}

TEST(Tag, RemovesNothingButWhatIsNamed) {
  const struct {
    std::string tag, keyword, rest;
  } cases[] = {
      {"SETUPID[1] DRAGGING", "dragging", "SETUPID[1]"},
      {"SETUPID[1][CANCEL] [CONFIRM]", "[CANCEL]", "SETUPID[1] [CONFIRM]"},
      {"A[1] STATUS[OK] B[2]", "STATUS[CANCEL]", "A[1] B[2]"},
      {"TABLEID1[3]", "TABLEID", "TABLEID1[3]"},
      {"DBNAME[/MY RUNTIME DATA] RUNTIME", "RUNTIME", "DBNAME[/MY RUNTIME DATA]"},
      {"A[1] B[2", "B", "A[1]"},
  };
  // The binding copies each case, since RemoveTag changes the tag in place and the table is const.
  for (auto [tag, keyword, rest] : cases) {
    RemoveTag(tag, keyword);
    EXPECT_EQ(tag, rest) << keyword;
  }
}

TEST(Tag, ReadsKeywordArgumentsAndTellsOfAMissingBracket) {
  test::ScriptedUser user;
  EXPECT_EQ(KeywordArg("[hide][lib(d:\\x.mdb)]", "LIB"), "D:\\X.MDB");
  // LIBRARY( is not LIB(, so the item counts as absent and the user hears nothing; only an opened
  // item without its end is reported.
  EXPECT_EQ(KeywordArg("[LIBRARY(X)]", "LIB", "()", &user), "");
  EXPECT_EQ(KeywordArg("[RUN(A", "run", "()", &user), "");
  EXPECT_EQ(GetTag("MODE[X", "mode", &user), "");
  EXPECT_THAT(user.shown,
              ElementsAre("Please use closing ) character on keyword: RUN",
                          "Please place use brackets and a parameter on keyword: MODE"));
}

// Blanks after a delimiter are dropped, but those at the start of the text or before a delimiter
// stay. A delimiter at the end adds an empty item, an empty text is one empty item, and an empty
// delimiter leaves the text whole.
TEST(Tokens, SplitsLists) {
  const struct {
    std::string_view text, delimiter;
    std::vector<std::string_view> items;
  } cases[] = {
      {" a, b ,", ",", {" a", "b ", ""}},
      {"", ",", {""}},
      {"A;; DSN=X;", ";", {"A", "", "DSN=X", ""}},
      {"a  b", " ", {"a", "", "b"}},
      {"7/4/96", "", {"7/4/96"}},
      {"a ->  b->", "->", {"a ", "b", ""}},
  };
  for (const auto& [text, delimiter, items] : cases) {
    EXPECT_EQ(ListItems(text, delimiter), items) << text;
  }
}

TEST(Tokens, RemovesAndCounts) {
  EXPECT_EQ(RemoveStr("a\tb\t  ", "chr(9)"), "ab");
  // Removal goes on until nothing matches: aabbc becomes abc, then c.
  EXPECT_EQ(RemoveStr("aabbc", "ab"), "c");
  EXPECT_EQ(RemoveStr("abc", ""), "abc");
  // Matches do not overlap; overlapping ones would make 4.
  EXPECT_EQ(SubstrCount("aaaaa", "aa"), 2);
  EXPECT_EQ(RemoveDbqItems("ODBC;DBQ=/a;DSN=X"), "ODBC;DSN=X");
  // The DBQ within braces belongs to the password's value and must stay.
  EXPECT_EQ(RemoveDbqItems("ODBC;PWD={a;DBQ=b};DBQ=/a; DSN=X"), "ODBC;PWD={a;DBQ=b};DSN=X");
}

TEST(Conversions, CapitalizesNames) {
  EXPECT_EQ(CapitalizeName("O'BRIEN mcdonald-smith macleod"), "O'Brien McDonald-Smith MacLeod");
  // The letter after an apostrophe is raised in O'Brien but not in Joe's, and a "mac" standing
  // alone is just a word.
  EXPECT_EQ(CapitalizeName("joe's mac émile großmann dvořák"), "Joe's Mac Émile Großmann Dvořák");
}

// A two-digit year falls in the 1900s, even 00, while four digits are taken as they stand under
// "yy" too. Impossible dates, such as month 13 or February 30, and texts lacking a part give no
// date at all.
TEST(Conversions, ReadsADateInItsOrder) {
  const struct {
    const char *order, *text, *delimiter, *date;
  } cases[] = {
      {"MM/DD/YY", "7/4/96", "/", "1996-07-04"},
      {"mm/dd/yy", "7/4/2026", "/", "2026-07-04"},
      {"YYYYMMDD", "19960704", "", "1996-07-04"},
      {"DDMMMYY", "04JUL00", "", "1900-07-04"},
      {"dd.mm.yyyy", " 4.july.1996", ".", "1996-07-04"},
      {"yyyy-mm-dd", "1996-07-04 13:05:00", "-", "1996-07-04 13:05:00"},
      {"mm/dd/yyyy", "7/4/1996 1:05 PM", "/", "1996-07-04 13:05:00"},
      {"MM/DD/YY", "13/4/96", "/", "none"},
      {"MM/DD/YY", "2/30/96", "/", "none"},
      {"MM/DD/YY", "7/4", "/", "none"},
      {"MM/DD/YY", "7/4/-6", "/", "none"},
      {"YYYYMMDD", "00000000", "", "none"},
  };
  for (const auto& [order, text, delimiter, expected] : cases) {
    const std::optional<DateTime> date = TextToDate(order, text, delimiter);
    EXPECT_EQ(date ? IsoText(*date) : "none", expected) << text;
  }
}

// A field reads its dates by an order that it read once, which must give what reading by the order
// anew gives: for dates as the order writes them, and for texts that are a character off.
TEST(Conversions, AnOrderReadOnceReadsAsTheOrderDoes) {
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 random(3);
  const std::string_view noise = "0123456789-/. :aJyM";
  for (const auto& [order, delimiter] :
       std::vector<std::pair<const char*, const char*>>{{"yyyy-mm-dd", "-"},
                                                        {"YYYYMMDD", ""},
                                                        {"mm/dd/yy", "/"},
                                                        {"dd.mm.yyyy", "."},
                                                        {"yymmdd", ""},
                                                        {"DDMMMYY", ""},
                                                        {"yyyyy-mm-dd", "-"},
                                                        {"mm-dd", "-"},
                                                        {"Yyyy/mM/Dd", "/"},
                                                        {"ddmmmyyyy", ""},
                                                        {"yymmddyy", ""}}) {
    const DateOrder read_once(order, delimiter);
    for (int i = 0; i < 20'000; ++i) {
      // Whole days from -650,000 to 2,249,999. The cast comes before the subtraction because
      // random() is unsigned and would wrap below zero.
      const auto days = static_cast<double>(random() % 2'900'000) - 650'000;
      const std::optional<DateTime> date = DateTime::FromSerial(days);
      ASSERT_TRUE(date) << days;
      std::string text = FormatDate(*date, order);
      // Odd rounds overwrite one character and every seventh loses one: round 0 stays as written,
      // round 3 suffers both, round 10 only the loss.
      if (i % 2 == 1) text[random() % text.size()] = noise[random() % noise.size()];
      if (i % 7 == 3) text.erase(random() % text.size(), 1);
      // Both must refuse a text or both give the same date; a spoilt text may still be a valid
      // one.
      ASSERT_EQ(read_once.Read(text), TextToDate(order, text, delimiter)) << order << " " << text;
    }
  }
}

TEST(FileNames, AUniqueNameIsFreeWithAnyExtension) {
  const test::TempDir dir;
  // The dot in the directory's name must not be taken for the start of an extension.
  const std::string directory = Path(dir.Write("v1.2/other", "")).Parent().text();
  for (int i = 0; i < 3; ++i) ReplaceFile(Unique(directory).WithExtension("mdb"), "");
  // "other" and three new files. Had Unique repeated a name, ReplaceFile would have overwritten it
  // and left fewer.
  EXPECT_EQ(ListFiles(directory).size(), 4);
  EXPECT_EQ(StripExtension("/v1.2/lib.mdb"), "/v1.2/lib");
}

}  // namespace
}  // namespace qv
