// The built program from its start to its end, without a display.

#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/database/engine.h"
#include "platform/system/file.h"
#include "platform/system/profile.h"
#include "platform/system/text.h"
#include "platform/tasks/dde.h"
#include "tests/support/command.h"
#include "tests/support/installation.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// The sample run with all that a start without a display needs: the cases below show [HIDE]
// keeping off the advice to use it, and [CLOSE] going with it.
constexpr char kRunSample[] = "[HIDE][RUN(SAMPLE)][CLOSE]";

// GoogleTest makes a new fixture object for each test, so nothing that one test sets or spoils
// here reaches the next. The helpers read and change the home from outside, between starts of the
// program, and keep no copy of what they read.
class StartUp : public testing::Test, public Installation {
 public:
  void Set(std::string_view key, std::string_view value, std::string_view section = "DEFAULTS") {
    Profile ini(home / "QUORVL.INI");
    ini.Set(section, key, value);
    ini.Save();
  }

  std::string Get(std::string_view key) {
    return Profile(home / "QUORVL.INI").Get("DEFAULTS", key);
  }

  // OutputOf fails the test if sqlite3 ends with an error, so this also serves for statements that
  // return nothing. Each row ends in a line feed, which is why a count of five is compared with
  // "5\n".
  std::string Query(const std::string& file, const std::string& sql) {
    return OutputOf({"sqlite3", home / file, sql});
  }

  // A snapshot from name to bytes, for comparing the home before and after a start. ERROR.LOG is
  // left out, as a refused start may write it; a test that forbids it has to look for it
  // separately.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListFiles(home.path())) files[name] = home.Read(name);
    files.erase("ERROR.LOG");
    return files;
  }

  // Root may write anywhere, so there the program runs as somebody who may write only what the
  // test gives them.
  Command AsNobody(Command command) {
    if (geteuid() != 0) return command;
    // The prefix goes in front, so the program and its own arguments become arguments of setpriv,
    // which gives up root and then runs them.
    command.arguments.insert(command.arguments.begin(),
                             {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    // Only root may give a directory away, so this has to come after the early return above.
    EXPECT_EQ(chown(runtime_of_nobody.path().c_str(), 65534, 65534), 0);
    command.environment["XDG_RUNTIME_DIR"] = command.environment["TEMP"] = runtime_of_nobody.path();
    return command;
  }

  // Returns when the program serves DDE, and so has started.
  DdeClient AwaitDde() {
    // The client is made in the test's own process, so the variable has to be set here and not in
    // a Command. It is unset at once because EnvironmentOf passes on whatever this process has set
    // to programs started later.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), /*replace=*/1);
    DdeClient client("QUORVL", "RUNTIME");
    unsetenv("XDG_RUNTIME_DIR");
    // Until the program serves, a request throws DdeError. That counts as "not yet" and the
    // request is repeated, until Eventually reaches its limit and the expectation fails.
    EXPECT_TRUE(Eventually([&] {
      try {
        return client.Request("DdeSourceText") == "DDESOURCETEXT";
      } catch (const DdeError&) {
        return false;
      }
    }));
    return client;
  }

  const TempDir runtime_of_nobody;
};

TEST_F(StartUp, TheFirstStartFurnishesTheHomeAndRunsTheSample) {
  // The program has to make the directory itself. fs::remove takes away a directory only when it
  // is empty, so nothing may be put in the home before this line.
  fs::remove(home.path());
  const Finished finished = Start("[hide] [run(sample)] [close]");

  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_EQ(Query("SAMPLE.MDB", "select count(*) from Customers"), "5\n");
  EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Completed,RECORDS TRANSFERRED:5"));
  EXPECT_EQ(fs::status(home / "QUORVL.INI").permissions(), fs::perms(0600));
  EXPECT_EQ(Get("ctl3dInitialized"), "FALSE");
  // ElementsAre wants exactly these names in this order, so a stray file such as ERROR.LOG fails
  // the test too. The order disregards case: index.btv stands before QUORVL.HLP.
  EXPECT_THAT(ListFiles(home.path()),
              testing::ElementsAre("default.mdb", "index.btv", "QUORVL.HLP", "QUORVL.INI", "QV.LOG",
                                   "SAMPLE.MDB", "SAMPLE.TXT", "TEXT.INI"));
}

TEST_F(StartUp, TheEditorSaysHowToRunASetupAndEnds) {
  const Finished finished = Start("");
  EXPECT_EQ(finished.status, 0);
  EXPECT_THAT(finished.err, HasSubstr(kRunSample));
}

// Nobody is there to close a program that has no display, so each start ends on its own, unless
// it serves DDE.
TEST_F(StartUp, AStartWithoutADisplayEndsWhenItsWorkIsDone) {
  Furnish();
  // An empty `says` is found in any text, so the first two cases check the exit status alone. The
  // last two differ only in the name: both get the advice, but the unknown setup turns the status
  // from 0 to 1.
  const struct {
    std::string keywords;
    int status;
    std::string says;
  } cases[] = {
      {"[HIDE][CLOSE]", 0, ""},
      {"[RUNWINDOW][CLOSEONCOMPLETION]", 0, ""},
      {"[RUN(SAMPLE)]", 0, "start it with [HIDE]"},
      {"[RUN(NOTHING)]", 1, "start it with [HIDE]"},
  };
  for (const auto& [keywords, status, says] : cases) {
    SCOPED_TRACE(keywords);
    // A Child instead of Start, so that the limit can be set here. A start that hangs is killed
    // after 30 seconds and reported under its keywords.
    Child program(CommandFor(keywords));
    const Finished finished = program.Wait(std::chrono::seconds(30));
    EXPECT_EQ(finished.status, status);
    EXPECT_THAT(finished.err, HasSubstr(says));
  }
}

TEST_F(StartUp, TheCommandFileStandsInForAnEmptyCommandLine) {
  Furnish();
  home.Write("QVCMD.DAT", "[HIDE][RUN(Nothing)][CLOSE]\r\n[RUN(SAMPLE)]\r\n");
  EXPECT_THAT(Start("").err, HasSubstr("'NOTHING' which is not a valid name."));
  // QVCMD.DAT is still there and names a setup that does not exist. Status 0 therefore shows that
  // a command line with content keeps the file from being used.
  EXPECT_EQ(Start(kRunSample).status, 0);
}

TEST_F(StartUp, AListGoesOnAfterABadNameButDoesNotSucceed) {
  // An empty item counts as a bad name, which the message shows as ''. "SAMPLE,,SAMPLE" thus has
  // two runs and one complaint, and the empty list has no run and the same complaint.
  const struct {
    std::string list;
    std::string name;  // the one that is not valid
    size_t runs;
  } cases[] = {
      {"SAMPLE, NOTHING, SAMPLE", "NOTHING", 2},
      {" ,SAMPLE", "", 1},
      {"SAMPLE,,SAMPLE", "", 2},
      {"SAMPLE,", "", 1},
      {"", "", 0},
  };
  for (const auto& [list, name, runs] : cases) {
    SCOPED_TRACE(list);
    const Finished finished = Start("[HIDE][RUN(" + list + ")][CLOSE]");
    EXPECT_EQ(finished.status, 1);
    EXPECT_THAT(finished.err, HasSubstr("'" + name + "' which is not a valid name."));
    const std::string log = fs::exists(home / "QV.LOG") ? home.Read("QV.LOG") : "";
    // A text with n separators splits into n + 1 parts. The blank in front keeps the text from
    // being empty when there is no log. No case removes the log, yet 2 runs are followed by 1, so
    // this also requires each start to begin its log anew.
    EXPECT_EQ(Split(" " + log, "STATUS:Completed").size(), runs + 1);
  }

  EXPECT_EQ(Start("[HIDE][CLOSE][RUN(SAMPLE").status, 1);
  // The sample cannot run without its source, so this stays at the end of the test.
  fs::remove(home / "SAMPLE.TXT");
  EXPECT_EQ(Start(kRunSample).status, 1);
}

TEST_F(StartUp, BadInputGetsItsMessageAndChangesNoFile) {
  Furnish();
  // A path that does not fit the home gives the program something to correct at its start. A
  // refused start must leave even that as it is.
  Set("ApplicationPath", "/moved/from/here");
  const auto furnished = Files();
  const std::string library_bytes = home.Read("default.mdb");

  const struct {
    std::string name;
    std::function<void()> spoil;
    std::string message;
    std::string keywords;
  } cases[] = {
      {"missing INI", [&] { fs::remove(home / "QUORVL.INI"); },
       "Cannot open file.  File not found."},
      {"missing named INI", [] {}, "OTHER.INI\nCannot open file.", "[INI(other.ini)]"},
      {"garbled INI", [&] { home.Write("QUORVL.INI", library_bytes.substr(0, 3000)); },
       "DB_LANGUAGE setting in"},
      {"wrong language", [&] { Set("DB_Language", "klingon"); }, "DB_LANGUAGE=KLINGON in"},
      {"missing library", [&] { fs::remove(library()); }, "Cannot find library file."},
      {"missing named library", [] {}, "GONE.MDB\nCannot find library file.", "[LIB(gone.mdb)]"},
      {"truncated library", [&] { home.Write("default.mdb", library_bytes.substr(0, 5000)); },
       "Should I attempt to repair the library?"},
      {"library that lost a table", [&] { Query("default.mdb", "drop table qvDrivers"); },
       "Couldn't find table 'qvDrivers'.)  Should I attempt to repair the library?"},
      {"no database", [&] { home.Write("default.mdb", std::string(2000, 'x')); },
       "Sorry, cannot load application."},
      {"no library", [] {}, "Library file is invalid.", "[LIBRARY(" + home / "SAMPLE.MDB" + ")]"},
      {"ambiguous path",
       [&] {
         // Two names that differ only in case, so a request for twin.mdb fits both. The loop below
         // writes files back but deletes none, so a case that adds files belongs at the end.
         home.Write("twin.mdb", library_bytes);
         home.Write("Twin.mdb", library_bytes);
       },
       "fits both", "[LIB(twin.mdb)]"},
  };
  for (const auto& [name, spoil, message, keywords] : cases) {
    SCOPED_TRACE(name);
    // Undoes what the previous case spoiled, from the snapshot taken before the first one.
    for (const auto& [file, bytes] : furnished) home.Write(file, bytes);
    spoil();
    const auto before = Files();
    const Finished finished = Start(keywords + kRunSample + " USER(ANN) PW(SESAME)");
    EXPECT_EQ(finished.status, 1);
    EXPECT_THAT(finished.err, HasSubstr(message));
    // The password on the command line must not turn up in any message. ERROR.LOG is read by
    // itself because Files leaves it out.
    EXPECT_THAT(finished.err + home.Read("ERROR.LOG"), Not(HasSubstr("SESAME")));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the bytes of whole databases on
    // failure.
    EXPECT_TRUE(Files() == before);
  }
}

TEST_F(StartUp, ALockedLibraryIsNotWaitedFor) {
  Furnish();
  db::Engine engine;
  // The variable holds the exclusive opening until the test ends, and so throughout the start
  // below.
  const auto holder = engine.OpenDatabase({.name = library(), .exclusive = true});
  const Finished finished = Start(kRunSample);
  EXPECT_EQ(finished.status, 1);
  EXPECT_THAT(finished.err, HasSubstr("Make sure it is not opened exclusively"));
}

TEST_F(StartUp, AHomeThatCannotBeMadeIsReported) {
  Command command = CommandFor(kRunSample);
  // A path below a plain file cannot become a directory, not even for root, so this test needs no
  // AsNobody.
  command.environment["QUORVEL_HOME"] = home.Write("file", "") + "/home";
  const Finished finished = test::Run(command);
  EXPECT_EQ(finished.status, 1);
  EXPECT_THAT(finished.err, HasSubstr("Unable to set up the home directory"));
}

TEST_F(StartUp, AHomeThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  Furnish();
  const Command command = AsNobody(CommandFor(kRunSample));
  for (const std::string& name : ListFiles(home.path())) {
    fs::permissions(home / name, fs::perms(0444));
  }
  // No file can be added or removed now, while 0555 here and 0444 on the files still let another
  // user read them, as the program does when the test runs as root.
  fs::permissions(home.path(), fs::perms(0555));
  const auto before = Files();

  const Finished finished = test::Run(command);
  // Without write permission on the directory, a user other than root could not delete the files
  // in it afterwards.
  fs::permissions(home.path(), fs::perms::owner_all);
  EXPECT_EQ(finished.status, 1);
  // The state that the program notes in its INI file does not stop it; the log of the run does.
  EXPECT_THAT(finished.err, HasSubstr("Permission denied: " + home / "QV.LOG"));
  EXPECT_TRUE(Files() == before);
  EXPECT_FALSE(fs::exists(home / "ERROR.LOG"));
}

// What the program notes there of its own state it can do without.
TEST_F(StartUp, AnIniFileThatMayNotBeChangedStopsNoStart) {
  const TempDir shared;
  const struct {
    std::string name;
    std::string ini;
    std::string keywords;
  } cases[] = {
      {"read-only", home / "QUORVL.INI", ""},
      {"in a folder of somebody else's", shared / "SHARED.INI", "[INI(" + shared / "SHARED.INI)]"},
  };
  for (const auto& [name, ini, keywords] : cases) {
    SCOPED_TRACE(name);
    Furnish();
    if (ini != home / "QUORVL.INI") fs::copy_file(home / "QUORVL.INI", ini);
    Profile settings(ini);
    // Both settings are out of date, so the program has a reason to rewrite the file that it may
    // not change.
    settings.Set("DEFAULTS", "ApplicationPath", "/moved/from/here");
    settings.Set("DEFAULTS", "Library", "/gone/old.mdb");
    settings.Save();
    const std::string before = ReadFile(ini);
    const Command command = AsNobody(CommandFor(keywords + kRunSample));
    if (geteuid() == 0) {
      for (const std::string& file : ListFiles(home.path())) {
        ASSERT_EQ(chown((home / file).c_str(), 65534, 65534), 0);
      }
      // In the read-only case the program may write in the folder around the INI file, so it could
      // still put another file in its place. The comparison of contents below would notice that.
      ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
      // Has to follow the loop, which in the read-only case has just given this very file to the
      // other user.
      ASSERT_EQ(chown(ini.c_str(), 0, 0), 0);
    }
    fs::permissions(ini, fs::perms(0444));
    fs::permissions(shared.path(), fs::perms(0555));

    const Finished finished = test::Run(command);
    fs::permissions(shared.path(), fs::perms::owner_all);
    fs::permissions(ini, fs::perms(0600));
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Completed"));
    EXPECT_EQ(ReadFile(ini), before);
    EXPECT_FALSE(fs::exists(home / "ERROR.LOG"));
  }
}

TEST_F(StartUp, TheDaemonMustBeThere) {
  const TempDir elsewhere;
  Command command = CommandFor(kRunSample);
  // Only the program itself is copied, so nothing that is installed beside it can be found there.
  fs::copy(command.arguments[0], elsewhere / "QUORVL");
  command.arguments[0] = elsewhere / "QUORVL";
  const Finished finished = test::Run(command);
  EXPECT_EQ(finished.status, 1);
  EXPECT_THAT(finished.err, HasSubstr("VNTRDAEM.EXE which is required to run Quorvel."));
}

TEST_F(StartUp, TheIniFileIsBroughtUpToDateAndItsRequestsAreCarriedOutOnce) {
  Furnish();
  Set("Library", "/nowhere/old.mdb");
  Set("ApplicationPath", "/nowhere");
  // The requests work in order, each on the result of the one before: the home becomes /first,
  // then /first becomes /second, stored as /SECOND. The third has only one path, so it is not
  // carried out and stays in the INI file.
  Set("REPLACEDBPATH1", home.path() + ",/first");
  Set("REPLACEDBPATH2", "/first,/second");
  Set("REPLACEDBPATH3", "/second");
  Set("Btrieve", "BTR200", "Installable ISAMs");
  home.Write("BTRIEVE.TRN", "");
  // Only the /T: option is to change, to the BTRIEVE.TRN in the home; /m:38 and /n:12 have to stay
  // as they are.
  home.Write("WIN.INI", "[BTRIEVE]\r\nOptions=/m:38 /T:/old/place/btrieve.trn /n:12\r\n");
  Furnish();

  EXPECT_EQ(Get("Library"), library());
  EXPECT_EQ(Get("ApplicationPath"), home.path());
  EXPECT_EQ(Get("REPLACEDBPATH1") + Get("REPLACEDBPATH2") + Get("REPLACEDBPATH3"), "/second");
  EXPECT_EQ(Query("default.mdb", "select database_name from qvTables where not destinationtable"),
            "/SECOND\n");
  EXPECT_EQ(Profile(home / "WIN.INI").Get("BTRIEVE", "Options"),
            "/m:38 /t:" + home.path() + "\\BTRIEVE.TRN /n:12");
}

TEST_F(StartUp, TheCopyRequestsOfTheIniFileAreCarriedOutOnceAndAnIncompleteOneEndsTheStart) {
  Furnish();
  const std::string other = home / "other.mdb";
  fs::copy_file(library(), other);
  // Quotes, brackets and a whole SQL statement in the name have to arrive in SetupName letter for
  // letter. The blanks around the commas of CopySetup1 must not.
  constexpr char kCopied[] = "O'Brien's [copy] + 1; drop table qvTables";
  Set("CopySetup1", other + " , SAMPLE , " + kCopied);
  Set("CopySetup2", other + ",SAMPLE");
  Set("CopyDictionaryFrom", library());
  const auto names = [&] {
    return Query("default.mdb", "select SetupName from qvSetupHeader order by SetupName");
  };
  const std::string both = std::string(kCopied) + "\nSAMPLE\n";

  const Finished finished = Start(kRunSample);
  EXPECT_NE(finished.status, 0);
  EXPECT_THAT(finished.err,
              HasSubstr("You must specify three parameters with the CopySetup INI setting."));
  EXPECT_EQ(names(), both);
  // A request that was carried out is cleared, while the incomplete one keeps its text.
  EXPECT_EQ(Get("CopySetup1") + Get("CopyDictionaryFrom"), "");
  EXPECT_EQ(Get("CopySetup2"), other + ",SAMPLE");

  Set("CopySetup2", "");
  EXPECT_EQ(Start(kRunSample).status, 0);
  // Still two names, so the later start has not made the first copy again.
  EXPECT_EQ(names(), both);
}

TEST_F(StartUp, ASecondCopyDropsItsRunAndSaysSo) {
  Child first(CommandFor("[RUNWINDOW]"));
  // The second start may only come once the first program is up, or either of them could be the
  // one that is turned away.
  const DdeClient dde = AwaitDde();

  const Finished second = Start(kRunSample);
  EXPECT_EQ(second.status, 1);
  EXPECT_THAT(second.err, HasSubstr("already running"));
  // Without a run there is nothing to drop, so the same meeting of two copies ends with 0.
  EXPECT_EQ(Start("[RUNWINDOW]").status, 0);
  EXPECT_EQ(home.Read("QV.LOG"), "");

  // An unknown command must leave the server answering, and [end] counts in any case and amid
  // other text.
  dde.Execute("[anything]");
  EXPECT_EQ(dde.Request("DDESOURCETEXT"), "DDESOURCETEXT");
  dde.Execute("please [end] now");
  EXPECT_EQ(first.Wait().status, 0);
}

// The program before the transfer holds the run open until the test has had its say.
TEST_F(StartUp, AnEndInMidRunCancelsTheListAndClosesTheLog) {
  Furnish();
  const std::string waiter = home.Write(
      "waiter", "#!/bin/sh\ntouch \"$0.on\"\nwhile [ -e \"$0.on\" ]; do sleep 0.05; done\n");
  fs::permissions(waiter, fs::perms::owner_all);
  // Applies to every setup in the library. BeforeWait makes the run wait for the script, which
  // goes on until its .on file is deleted.
  Query("default.mdb",
        "update qvSetupHeader set BeforeWait = -1, ProgramBefore = '" + waiter + "'");

  const std::function<void(Child&)> ways[] = {
      [&](Child&) { AwaitDde().Execute("[END]"); },
      [](Child& program) { program.Signal(SIGTERM); },
  };
  for (const auto& end : ways) {
    // Lets the script of the previous round end, and keeps its file from satisfying the wait below
    // too early. In the first round there is nothing to remove, which is no error.
    fs::remove(waiter + ".on");
    Child program(CommandFor("[RUNWINDOW][RUN(SAMPLE,SAMPLE)]"));
    ASSERT_TRUE(
        Eventually([&] { return fs::exists(waiter + ".on") && home.Read("QV.LOG") != ""; }));
    end(program);
    EXPECT_EQ(program.Wait().status, 1);
    // Two parts mean one "START,", so the second SAMPLE in the list never began.
    EXPECT_EQ(Split(home.Read("QV.LOG"), "START,").size(), 2u);
    EXPECT_THAT(home.Read("QV.LOG"), HasSubstr("STATUS:Cancelled"));
    fs::remove(home / "QV.LOG");
  }
}

}  // namespace
}  // namespace qv::test
