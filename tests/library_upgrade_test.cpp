#include <gmock/gmock.h>

#include "main/library/library_updates.h"
#include "tests/support/installation.h"
#include "tests/support/main/library_fixture.h"
#include "tests/support/main/oldest_library.h"

namespace qv::test {
namespace {

using testing::HasSubstr;

TEST(LibraryUpgrade, ASetupOfTheOldestLibraryRunsOnceTheUserHasAgreed) {
  constexpr char kRunSample[] = "[HIDE][RUN(SAMPLE)][CLOSE]";
  const Installation program;
  program.Furnish();
  LibraryFixture attended;
  attended.library.Open(program.library());
  MakeOldest(attended.library);
  attended.library.CloseSystemFiles();

  const Finished unattended = program.Start(kRunSample);
  EXPECT_NE(unattended.status, 0);
  EXPECT_THAT(unattended.err, HasSubstr("will be backed up to default.OLD"));

  attended.user.answers = {Answer::kYes};
  ASSERT_TRUE(LibraryUpdates(attended.library));
  attended.library.CloseSystemFiles();

  const Finished finished = program.Start(kRunSample);
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(OutputOf({"sqlite3", program.home / "SAMPLE.MDB",
                      "select Name, Zip, Since, Balance from Customers where Number = 1003"}),
            "Renée Dubois|04101|2005-07-21|318.4\n");
}

}  // namespace
}  // namespace qv::test
