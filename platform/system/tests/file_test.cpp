/*
 * Exercises paths, file replacement, syncing, line reading, profiles and process starts, mostly on
 * real files in a temporary directory for each test. Failures are checked by their error numbers
 * and results by reading the files back. The case of the faulty disk runs this test program again
 * as a child, with its plan in the environment, and judges it by its last output.
 */
#include "platform/system/file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/system/error.h"
#include "platform/system/line_reader.h"
#include "platform/system/process.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"
#include "tests/support/command.h"
#include "tests/support/errors.h"
#include "tests/support/places.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

TEST(Path, ADotInADirectoryIsNoExtension) {
  // The only dot stands before the last separator, so it must not be taken for the start of an
  // extension.
  const Path path = "C:\\V1.2/orders";
  EXPECT_EQ(path.Extension(), "");
  EXPECT_EQ(path.WithExtension("DBF").text(), "C:\\V1.2/orders.DBF");
  EXPECT_EQ(path.Parent().Parent().text(), "C:\\");
  EXPECT_EQ(Path("/a").Parent().text(), "/");
  EXPECT_EQ((Path("/") / "a").text(), "/a");
}

TEST(Locate, FindsWhatHasLostItsCaseUnlessTwoEntriesFit) {
  const test::TempDir dir;
  const std::string file = dir.Write("Données/list.txt", "");
  // The real path as an old program might give it: with a drive, backslashes and capitals
  // throughout.
  const std::string shouted = "C:" + Upper(ReplaceAll(file, "/", "\\"));
  EXPECT_EQ(Locate(shouted), file);
  // No such file exists, so only the directory gets its real spelling back and the last name stays
  // as given.
  EXPECT_EQ(Locate(dir / "DONNÉES/NEW.TXT"), dir / "Données/NEW.TXT");
  EXPECT_FALSE(IsFile("D:" + file));

  dir.Write("Données/LIST.TXT", "");
  // The exact spelling still finds its file although two entries now fit. The shouted one matches
  // neither exactly and is refused, and both files must survive the attempt to remove it.
  EXPECT_EQ(Locate(file), file);
  EXPECT_ERROR(RemoveFile(shouted), kAmbiguousPath);
  EXPECT_THAT(ListFiles(dir / "Données"), ElementsAre("LIST.TXT", "list.txt"));
}

TEST(File, ReplacingKeepsPermissionsAndLinks) {
  const test::TempDir dir;
  ReplaceFile(dir / "real", "old", 0600);
  fs::create_symlink("real", dir / "link");
  // Reaches the file through a link whose name has the wrong case, and gives no permissions. The
  // link must stay a link, and its target must keep 0600.
  ReplaceFile(dir / "LINK", "new");

  EXPECT_EQ(dir.Read("real"), "new");
  EXPECT_EQ(fs::status(dir / "real").permissions(), fs::perms(0600));
  EXPECT_TRUE(IsSameFile(dir / "link", dir / "REAL"));
  EXPECT_THAT(ListFiles(dir.path()), ElementsAre("link", "real"));
}

// A writer holds its draft locked while it writes it.
TEST(File, ReplacingRemovesTheDraftsThatKilledWritersLeft) {
  const test::TempDir dir;
  dir.Write("a.ini", "old");
  dir.Write("a.ini.5eed.new", "a killed writer's");
  dir.Write("a.ini.b0b.new", "a living writer's");
  dir.Write("a.ini.keep.new", "not ours");
  dir.Write("b.ini.f00.new", "another file's");
  // The lock on this draft stands for a writer still at work. Of the four drafts only the unlocked
  // "5eed" one may go: "keep" is no hexadecimal number, and the "f00" one belongs to b.ini.
  File living(dir / "a.ini.b0b.new", File::Mode::kRead);
  ASSERT_TRUE(living.TryLock());
  ReplaceFile(dir / "a.ini", "new");
  EXPECT_THAT(ListFiles(dir.path()),
              ElementsAre("a.ini", "a.ini.b0b.new", "a.ini.keep.new", "b.ini.f00.new"));
}

TEST(File, AReplacedFileIsPutInPlaceWhole) {
  const test::TempDir dir;
  // Opened before the replacement, so it goes on reading the old file. Had the new text been
  // written over it, these three bytes would be "new".
  const File reader(dir.Write("a.ini", "old"), File::Mode::kRead);
  ReplaceFile(dir / "a.ini", "new text");
  EXPECT_EQ(reader.ReadExactly(0, 3), "old") << "the old file was written over in place";
  EXPECT_EQ(dir.Read("a.ini"), "new text");
}

TEST(File, ADirectoryInTheWayIsNamedAndLeftAlone) {
  const test::TempDir dir;
  fs::create_directory(dir / "TEXT.INI");
  try {
    ReplaceFile(dir / "TEXT.INI", "[a.txt]");
    ADD_FAILURE() << "replaced a directory";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kPathAccess);
    // The message has to end with the path that was asked for, not with that of a draft.
    EXPECT_THAT(error.what(), testing::EndsWith(dir / "TEXT.INI"));
  }
  EXPECT_TRUE(fs::is_directory(dir / "TEXT.INI"));
  EXPECT_THAT(ListFiles(dir.path()), testing::IsEmpty()) << "a draft was left behind";
}

TEST(File, FailuresHaveTheirNumbers) {
  const test::TempDir dir;
  EXPECT_ERROR(ReadFile(dir / "none"), kFileNotFound);
  // Here the directory is missing and not just the file, which has a number of its own.
  EXPECT_ERROR(AppendToFile(dir / "none/log", "x"), kPathNotFound);
  // On Linux each write to this device fails for want of space.
  EXPECT_ERROR(AppendToFile("/dev/full", "x"), kDiskFull);
  EXPECT_ERROR(File(dir.Write("a", "abc"), File::Mode::kRead).ReadExactly(1, -1), kPastEndOfFile);
}

std::vector<std::string> RestOf(LineReader& reader) {
  std::vector<std::string> lines;
  while (const auto line = reader.Next()) lines.emplace_back(*line);
  return lines;
}

// Enough written since the last sync for StartWriteBack to have the file synced behind its writer.
const std::string& AFewMegabytes() {
  static const std::string bytes(8 << 20, 'x');
  return bytes;
}

// A sync behind the writer may be the one that hears of a failed write-back, which the system tells
// once. The plan is read once in a process, so the case runs this test program again under it.
void SyncBehindAFaultyDisk(const std::string& folder) {
  File file(folder + "/lines", File::Mode::kCreate);
  file.Write(AFewMegabytes());
  file.StartWriteBack(0, 0);
  // Waits until the counts file tells of the sync behind the writer, trying up to 10,000 times
  // with a millisecond between, so at least ten seconds before it gives up.
  for (int waited = 0; ReadFile(folder + "/counts").find("behind 1") == std::string::npos;
       ++waited) {
    if (waited == 10'000) {
      std::printf("\nnot synced behind");
      std::_Exit(EXIT_FAILURE);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Written after the failed sync, to show that writing still works and that the failure waits for
  // the next Sync. That one reports it, and the one after it must succeed.
  file.Write("last");
  try {
    file.Sync();
    std::printf("\nsynced");
  } catch (const Error& error) {
    std::printf("\nfailed with %d", error.number());
  }
  file.Sync();
  std::printf(", then synced");
  // _Exit flushes no stream, so the text is pushed out first. Leaving this way also keeps the test
  // framework from printing after it, and the parent looks at how the output ends.
  std::fflush(stdout);
  std::_Exit(EXIT_SUCCESS);
}

TEST(SyncBehind, TheWritersNextSyncReportsAFailureBehindIt) {
  // Only the child has this variable, and the call does not return there. The parent goes on below
  // and starts that child.
  if (const char* folder = std::getenv("BEHIND_FOLDER")) SyncBehindAFaultyDisk(folder);

  const test::TempDir folder;
  const test::Finished run =
      test::Run({.arguments = {"/proc/self/exe", "--gtest_filter=SyncBehind.TheWriters*"},
                 .environment = {{"QUORVEL_FAIL", "behind:1"},
                                 {"QUORVEL_FAIL_COUNTS", folder / "counts"},
                                 {"BEHIND_FOLDER", folder.path()}}});
  EXPECT_THAT(run.out,
              testing::EndsWith(fmt::format("\nfailed with {}, then synced", kDeviceError)))
      << run.err;
  EXPECT_TRUE(folder.Read("lines") == AFewMegabytes() + "last");
}

// Two writers, whose files are synced behind them while they are written, moved, synced, closed and
// dropped.
TEST(SyncBehind, FilesMayBeMovedAndClosedWhileTheyAreSynced) {
  const test::TempDir folder;
  constexpr int kRounds = 6;
  const auto write = [&](int writer) {
    for (int round = 0; round < kRounds; ++round) {
      File file(folder / fmt::format("{}-{}", writer, round), File::Mode::kCreate);
      for (int piece = 0; piece < 2; ++piece) {
        file.Write(AFewMegabytes());
        file.StartWriteBack(0, 0);
      }
      // The move may come while the file is still being synced. Round 0 then syncs and closes, 2
      // and 4 only sync, 3 only closes, and 1 and 5 leave both to the destructor.
      File moved = std::move(file);
      if (round % 2 == 0) moved.Sync();
      if (round % 3 == 0) moved.Close();
    }
  };
  std::thread other(write, 1);
  write(0);
  other.join();
  for (int writer = 0; writer < 2; ++writer) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = fmt::format("{}-{}", writer, round);
      // Compared inside EXPECT_TRUE, so that a mismatch prints the name and not 16 MiB of text.
      EXPECT_TRUE(folder.Read(name) == AFewMegabytes() + AFewMegabytes()) << name;
    }
  }
}

TEST(LineReader, KnowsLineEndsMarksAndEncodings) {
  const test::TempDir dir;
  // The mark at the start and the final 0x1A are no part of any line. The lone "\r" is data
  // because the file has line feeds, and the single byte 0xE9, which is not valid UTF-8, still
  // reads as "é".
  LineReader reader(dir.Write("a", "\xEF\xBB\xBFé\r\n\na\rb\n\xE9\r\nlast\x1A"));
  EXPECT_THAT(RestOf(reader), ElementsAre("é", "", "a\rb", "é", "last"));
  reader.Seek(0);
  EXPECT_EQ(reader.Next(), "é");
}

// Which byte ends the lines the file shows itself, and a byte that ends none is data.
TEST(LineReader, EndsLinesWithCarriageReturnsInAFileWithoutLineFeeds) {
  const test::TempDir dir;
  // In the last case the "\r" is byte 131,071 counted from 0, the last of the first 128 KiB, and
  // its "\n" begins the next. A reader that looks at one such block alone would take the file for
  // one without line feeds.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } kCases[] = {
      {"a,b\r1,2\r\r3,4\r", {"a,b", "1,2", "", "3,4"}},
      {"\xEF\xBB\xBF"
       "a\rb\x1A",
       {"a", "b"}},
      {"a\nb\rc", {"a", "b\rc"}},
      {std::string((128 << 10) - 1, 'x') + "\r\nlast\r\n",
       {std::string((128 << 10) - 1, 'x'), "last"}},
  };
  for (const auto& [text, lines] : kCases) {
    LineReader reader(dir.Write("a", text));
    EXPECT_EQ(RestOf(reader), lines) << text.substr(0, 20);
  }

  LineReader reader(dir.Write("a", "first\r" + std::string(300'000, 'w') + "\rlast"));
  reader.Next();
  // Taken before the long line is read. Going back to it later must find the same line, still
  // ended by "\r".
  const int64_t second = reader.position();
  EXPECT_THAT(RestOf(reader), ElementsAre(std::string(300'000, 'w'), "last"));
  reader.Seek(second);
  EXPECT_EQ(reader.Next()->size(), 300'000);
}

TEST(LineReader, ReadsAcrossBlocksAndGoesOnAfterAnEndlessLine) {
  const test::TempDir dir;
  const std::string wide(300'000, 'w');
  // Twice the longest line allowed. The reader must throw once, skip the rest of that line and go
  // on with "last".
  const std::string endless(2 * LineReader::kLongestLine, 'x');
  LineReader reader(dir.Write("a", "first\n" + wide + "\r\n" + endless + "\nlast\n"));
  reader.Next();
  const int64_t second = reader.position();
  EXPECT_TRUE(reader.Next() == wide);
  EXPECT_ERROR(reader.Next(), kTextTooLong);
  EXPECT_THAT(RestOf(reader), ElementsAre("last"));
  reader.Seek(second);
  EXPECT_TRUE(reader.Next() == wide);
}

TEST(Profile, ChangesOnlyWhatItIsToldTo) {
  const test::TempDir dir;
  // The 0xE9 shows that the file is not UTF-8 and must be saved in its own encoding, so the "é"
  // set below is written as that one byte. "Name" lands above the blank line after [One], "Key =
  // 1" keeps its blanks, and the refused Set leaves no trace.
  Profile profile(dir.Write("a.ini", "; caf\xE9\n[One]\nKey = 1\n\n[Old]\nx=1\n[Two]\nkey=2"));
  EXPECT_EQ(profile.Get("TWO", "KEY"), "2");
  profile.Set("one", "Name", "é=[x]");
  profile.Set("Three", "a", "b");
  profile.RemoveSection("old");
  EXPECT_ERROR(profile.Set("One", "Key", "1\n[Two]"), kIllegalCall);
  profile.Save();
  EXPECT_EQ(dir.Read("a.ini"),
            "; caf\xE9\n[One]\nKey = 1\nName=\xE9=[x]\n\n[Two]\nkey=2\n\n[Three]\na=b\n");
}

TEST(Process, PassesArgumentsUntouchedAndReportsAMissingProgram) {
  const test::TempDir dir;
  // A shell would split this name at the ";" and expand "$b". The file appears under exactly this
  // name only if the argument arrives whole, and since nobody waits for the program, the test
  // polls for it.
  Process::StartDetached("/usr/bin/touch", {dir / "a; $b"});
  EXPECT_TRUE(test::Eventually([&] { return IsFile(dir / "a; $b"); }));
  EXPECT_ERROR(Process::Start(dir / "none"), kFileNotFound);
  // Here the failure happens in the process in between and has to come back through its exit
  // status.
  EXPECT_ERROR(Process::StartDetached(dir / "none"), kFileNotFound);
}

}  // namespace
}  // namespace qv
