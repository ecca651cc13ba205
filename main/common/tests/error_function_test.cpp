/*
 * Checks how a failing step is answered, shown and logged. Each test throws a numbered error
 * inside Services::Attempt, with a scripted user and a host whose answer is fixed, then compares
 * the outcome, the number of tries, the messages shown and ERROR.LOG. The host is heard before the
 * user, and some numbers are settled without the error window.
 */
#include <gmock/gmock.h>

#include "main/common/services.h"
#include "platform/database/errors.h"
#include "tests/support/main/run_stage.h"
#include "tests/support/main/scripted_user.h"
#include "tests/support/places.h"

namespace qv {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Gives the same answer to every error and keeps the last text it was told. With kNone the
// decision is left to the user.
struct AnsweringHost : HostEvents {
  HostErrorAnswer EventErrortrap(std::string_view, int, std::string_view text, int) override {
    heard = text;
    return answer;
  }

  HostErrorAnswer answer = HostErrorAnswer::kNone;
  std::string heard;
};

// The temporary home receives ERROR.LOG, so every test starts with an empty log. `services` holds
// references to the user, window and host and is therefore declared after them.
struct Errors : testing::Test {
  Errors() { services.settings.gAppPath = home.path(); }

  // Each try adds to `tries`, which is not reset here: a test that counts a second failure sets it
  // to 0 first.
  Outcome Fail(int number, const std::string& text = "Text", int stage = 0) {
    const auto failing_step = [&] {
      ++tries;
      throw Error(number, text);
    };
    return services.Attempt("Label", failing_step, stage);
  }
  std::string Log() const { return home.Read("ERROR.LOG"); }

  test::TempDir home;
  test::ScriptedUser user;
  RunWindow window;
  AnsweringHost host;
  Services services{user, window, host};
  int tries = 0;
};

TEST_F(Errors, EachAnswerIsActedOnAndLogged) {
  user.error_responses = {ErrorResponse::kRetry, ErrorResponse::kIgnore,
                          ErrorResponse::kEndProgram};
  // Retry runs the step a second time and Ignore ends it, hence two tries. The log shows number
  // and stage as "53.3".
  EXPECT_EQ(Fail(53, "File not found", 3), Outcome::kIgnored);
  EXPECT_EQ(tries, 2);
  EXPECT_THAT(Log(), testing::ContainsRegex(
                         "^-{42}\r\n../../.... - ..:..:..  Version: 1.50.40\r\n"
                         "ERROR: File not found  \\(53.3\\)\r\nProcedure: Label\r\n"
                         "User description: <NONE>\r\nUser Response: Retry\r\n-{42}\r\n"));
  // The exception leaves from within Attempt's own handler, so Attempt does not catch it. The
  // response is in the log by then.
  EXPECT_THROW(Fail(53), test::ScriptedUser::ProgramAbandoned);
  EXPECT_THAT(Log(), testing::EndsWith("User Response: End Program\r\n"));
}

TEST_F(Errors, AnAbortedStepLeavesItsProcedureWithOneMessage) {
  const Outcome outcome = services.Attempt("Outer", [&] {
    // AsError turns bad_alloc into number 7. Step then throws Abandoned, which the outer Attempt
    // ends without asking again.
    services.Step("Inner", [] { throw std::bad_alloc(); });
    ADD_FAILURE();
  });
  EXPECT_EQ(outcome, Outcome::kAbandoned);
  EXPECT_THAT(user.shown, ElementsAre("Out of memory  (7)\rProcedure: Inner"));
}

TEST_F(Errors, SomeNumbersNeedNoWindow) {
  EXPECT_EQ(Fail(db::kDuplicateKey), Outcome::kAbandoned);
  EXPECT_EQ(Log(), "");
  user.answers = {Answer::kYes, Answer::kNo};
  // Yes tries the locked record again and No gives up, which makes the two "again?" questions.
  EXPECT_EQ(Fail(db::kRecordLocked), Outcome::kAbandoned);
  EXPECT_EQ(Fail(db::kNoCurrentRecord), Outcome::kAbandoned);
  EXPECT_THAT(user.shown,
              ElementsAre(HasSubstr("duplicate record"), HasSubstr("again?"), HasSubstr("again?")));
  EXPECT_THAT(Log(), HasSubstr("(3021)\r\nProcedure: Label\r\nUser description: <NONE>\r\n"
                               "User Response: \r\n"));
}

TEST_F(Errors, AutomaticRetriesEndInTheWindow) {
  // The count of attempts that Attempt passes on ends the silent retries; after that the user sees
  // the window.
  for (const int number : {db::kDataChanged, 30300}) {
    tries = 0;
    EXPECT_EQ(Fail(number), Outcome::kAbandoned);
    EXPECT_GT(tries, 1);
    EXPECT_THAT(user.shown.back(), HasSubstr("Procedure: Label"));
  }
}

// The run's commits decide whether memory can be freed by committing early.
struct CommittingRun : RunTransaction {
  // True for the first two calls, false from the third on.
  bool CommitToFreeMemory() override { return ++commits < 3; }
  int commits = 0;
};

TEST_F(Errors, OutOfMemoryIsRetriedForAsLongAsTheRunCanCommit) {
  EXPECT_EQ(Fail(kOutOfMemory), Outcome::kAbandoned);
  EXPECT_EQ(tries, 1);

  CommittingRun transaction;
  RunStatus& run = test::RunStage::Of(services);
  run.gInTransaction = true;
  run.transaction = &transaction;
  tries = 0;
  // Two commits succeed and each brings a retry; the third is refused, so the third failure
  // reaches the window.
  EXPECT_EQ(Fail(kOutOfMemory), Outcome::kAbandoned);
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(transaction.commits, 3);
  EXPECT_THAT(user.shown, ElementsAre(HasSubstr("(7)"), HasSubstr("(7)")));
}

TEST_F(Errors, AnInnerEngineNumberIsShownWithItsText) {
  // The number shown is the one within the text, not the one thrown.
  Fail(db::kReservedError, "Reserved error (-1010); no message.");
  EXPECT_THAT(user.shown, ElementsAre("Invalid database ID.  (-1010)\rProcedure: Label"));
}

TEST_F(Errors, TheHostAnswersBeforeTheUser) {
  host.answer = HostErrorAnswer::kIgnore;
  EXPECT_EQ(Fail(53), Outcome::kIgnored);
  host.answer = HostErrorAnswer::kEndProgram;
  // A host that ends the program yields an outcome here, where the user's End Program threw.
  EXPECT_EQ(Fail(53), Outcome::kAbandoned);
  EXPECT_TRUE(user.program_ended);
  EXPECT_THAT(user.shown, IsEmpty());
  EXPECT_EQ(Log(), "");
}

TEST_F(Errors, NobodySeesAPassword) {
  Fail(db::kOdbcFailed, "Cannot connect to ODBC;DSN=X;pwd=secret;UID=me");
  // UID=me must survive: only the password is masked, not the whole connect string.
  EXPECT_THAT(Log(), HasSubstr("UID=me"));
  EXPECT_THAT(Log() + host.heard + user.shown.at(0), Not(HasSubstr("secret")));
}

TEST_F(Errors, ALogThatCannotBeWrittenIsNoFurtherError) {
  // This directory is never created, so the log cannot be opened; the one message is the failure
  // itself.
  services.settings.gAppPath = home / "missing";
  EXPECT_EQ(Fail(53), Outcome::kAbandoned);
  EXPECT_EQ(user.shown.size(), 1);
}

}  // namespace
}  // namespace qv
