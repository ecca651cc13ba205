#include "platform/system/failure_seam.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "tests/support/command.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

// The plan is read once in a process, so each case runs this test program again, in the part below.
Finished RunPlanned(const TempDir& folder, const std::string& plan) {
  return Run({.arguments = {"/proc/self/exe", "--gtest_filter=FailureSeam.Fails*"},
              .environment = {{"QUORVEL_FAIL", plan}, {"SEAM_FOLDER", folder.path()}}});
}

// Four writes: the first of `a` is synced, the second is not, and `b` is never synced; then `b` is
// removed.
void WriteUnderAPlan(const std::string& folder) {
  try {
    File a(folder + "/a", File::Mode::kCreate);
    a.Write("synced");
    a.Sync();
    a.Write(" not synced");
    File b(folder + "/b", File::Mode::kCreate);
    b.Write("never synced");
    a.Write(" last");
    RemoveFile(folder + "/b");
  } catch (const Error& error) {
    std::printf("\nfailed with %d", error.number());
  }
  std::fflush(stdout);
  std::_Exit(EXIT_SUCCESS);
}

TEST(FailureSeam, FailsThePlannedWriteOrCutsThePowerThere) {
  if (const char* folder = std::getenv("SEAM_FOLDER")) WriteUnderAPlan(folder);

  const TempDir folder;
  const Finished full = RunPlanned(folder, "write:3");
  EXPECT_THAT(full.out, testing::EndsWith(fmt::format("\nfailed with {}", kDiskFull))) << full.err;
  EXPECT_EQ(folder.Read("a"), "synced not synced");
  EXPECT_EQ(folder.Read("b"), "");

  const Finished cut = RunPlanned(folder, "power:4");
  EXPECT_EQ(cut.status, 128 + 9) << cut.err;
  EXPECT_EQ(folder.Read("a"), "synced");
  EXPECT_EQ(folder.Read("b"), "");

  const Finished faulty = RunPlanned(folder, "sync:1");
  EXPECT_THAT(faulty.out, testing::EndsWith(fmt::format("\nfailed with {}", kDeviceError)))
      << faulty.err;
  EXPECT_EQ(folder.Read("a"), "synced");

  const Finished kept = RunPlanned(folder, "unlink:1");
  EXPECT_THAT(kept.out, testing::EndsWith(fmt::format("\nfailed with {}", kDeviceError)))
      << kept.err;
  EXPECT_EQ(folder.Read("b"), "never synced");
}

// A file is cut short after its sync, and synced again or not; the power goes at the next write.
void CutUnderAPlan(const std::string& folder, bool synced_after_cut) {
  File a(folder + "/a", File::Mode::kCreate);
  a.Write("synced whole");
  a.Sync();
  a.Truncate(6);
  if (synced_after_cut) a.Sync();
  File(folder + "/b", File::Mode::kCreate).Write("cut here");
  std::_Exit(EXIT_SUCCESS);
}

TEST(FailureSeam, APowerCutUndoesACutOfAFileSinceItsLastSync) {
  if (const char* folder = std::getenv("SEAM_FOLDER")) {
    CutUnderAPlan(folder, std::getenv("SEAM_SYNCED_AFTER_CUT") != nullptr);
  }
  for (const bool synced_after_cut : {false, true}) {
    const TempDir folder;
    Command command{{"/proc/self/exe", "--gtest_filter=FailureSeam.APowerCutUndoes*"},
                    {{"QUORVEL_FAIL", "power:2"}, {"SEAM_FOLDER", folder.path()}}};
    if (synced_after_cut) command.environment["SEAM_SYNCED_AFTER_CUT"] = "1";
    const Finished cut = test::Run(command);
    EXPECT_EQ(cut.status, 128 + 9) << cut.err;
    EXPECT_EQ(folder.Read("a"), synced_after_cut ? "synced" : "synced whole");
  }
}

}  // namespace
}  // namespace qv::test
