/*
 * Runs the lenient INI reader and writer over small files in a temporary directory. Each case
 * rewrites a.ini, so no case sees the one before; the cases cover all three line endings, \n, \r\n
 * and \r.
 */
#include "main/common/ini.h"

#include <gmock/gmock.h>

#include "tests/support/main/scripted_user.h"
#include "tests/support/places.h"

namespace qv {
namespace {

TEST(Ini, TheLenientReaderMatchesNamesButNeverValues) {
  const struct {
    const char *content, *library;
  } cases[] = {
      {"[Defaults]\nlibrary = a.mdb ; the usual one\n", "a.mdb"},
      {"[Defaults]\nLibrary=a\nLibraryBackup=b\n", "b"},
      {"[Defaults]\nLibrary=a\nSourceDefaultDBPath=/data/library\n", "a"},
      {"[Defaults]\nLibrary=a\n;Library=old\n", "a"},
      {"[Defaults]\nTitle=[x]\nLibrary=/data[1]/a\n", "/data[1]/a"},
      {"[Other]\nNote=defaults\nLibrary=a\n", ""},
      {"[Defaults]\n[Other]\nLibrary=a\n", ""},
      {"[Other]\rLibrary=b\r[Defaults]\rLibrary=a\r", "a"},
  };
  const test::TempDir dir;
  test::ScriptedUser user;
  for (const auto& [content, library] : cases) {
    EXPECT_EQ(qvReadINI(user, dir.Write("a.ini", content), "DEFAULTS", "Library"), library)
        << content;
  }
  // The single message also proves that none of the reads above told the user anything.
  EXPECT_EQ(qvReadINI(user, dir / "none", "DEFAULTS", "Library"), "");
  EXPECT_THAT(user.shown,
              testing::ElementsAre("qvReadINI error: Could not find file '" + dir / "none" + "'"));
}

// A missing section is appended and a missing key goes right under its header. Every line whose
// name contains the key is rewritten: LIBRARY=a and Library2=b both become Library=x. The file's
// own line ending is kept, and an empty file gets \r\n.
TEST(Ini, TheLenientWriterReplacesOrAdds) {
  const struct {
    const char *before, *after;
  } cases[] = {
      {"", "[DEFAULTS]\r\nLibrary=x\r\n"},
      {"[Other]\nLibrary=a\n\n\n", "[Other]\nLibrary=a\n[DEFAULTS]\nLibrary=x\n"},
      {"[Defaults]\nPath=/library\n", "[Defaults]\nLibrary=x\nPath=/library\n"},
      {"[Defaults]\nLIBRARY=a\nLibrary2=b", "[Defaults]\nLibrary=x\nLibrary=x\n"},
      {"[Defaults]\rPath=/library\r", "[Defaults]\rLibrary=x\rPath=/library\r"},
  };
  const test::TempDir dir;
  for (const auto& [before, after] : cases) {
    // The writer takes the header with its brackets, the reader the bare section name.
    SetIniValue(dir.Write("a.ini", before), "[DEFAULTS]", "Library", "x");
    EXPECT_EQ(dir.Read("a.ini"), after);
  }
}

}  // namespace
}  // namespace qv
