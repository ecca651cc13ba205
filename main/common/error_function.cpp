// What the user sees of a failure, and what the procedure that met it does next.

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/common/engine_errors.h"
#include "main/common/services.h"
#include "platform/database/errors.h"
#include "platform/system/date_time.h"
#include "platform/system/file.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

constexpr int kGridValueMissing = 30300;
constexpr int kGridCancelled = 30308;
constexpr int kFirstAvoidableError = 50000;

// Limits the fixed answers that are kRetry; without it, an error that persists could be retried
// for ever with no error window.
constexpr int kMostAutomaticAttempts = 5;

// These are answered without the error window and leave no record in the log.
constexpr struct {
  int number;
  std::string_view notice;
  ErrorAnswer answer;
} kFixedAnswers[] = {
    {db::kDriverNotInstalled,
     "Database driver for the file type selected has not been installed or was not found.  Please "
     "install driver.",
     ErrorAnswer::kAbort},
    {kGridCancelled, "", ErrorAnswer::kAbort},
    {db::kDuplicateKey, "Sorry, your attempting to create a duplicate record which is not allowed!",
     ErrorAnswer::kAbort},
    {db::kNullKey, "You must enter all required values before leaving this record.",
     ErrorAnswer::kAbort},
    {kGridValueMissing,
     "You must enter all required value before saving.  If you wish to exit grid, simple press "
     "<ESC> & respond 'NO' on Save.",
     ErrorAnswer::kRetry},
    {db::kDataChanged, "", ErrorAnswer::kRetry},
};

// Gives nullopt when the host has no opinion or cannot be reached, so that ErrorFunction goes on
// to its own answers. Should EndProgram return, the procedure is told to abort.
std::optional<ErrorAnswer> AskHost(Services& services, std::string_view label, const Error& error,
                                   int stage) {
  HostErrorAnswer answer = HostErrorAnswer::kNone;
  try {
    answer = services.host.EventErrortrap(label, error.number(), error.what(), stage);
  } catch (const Error&) {
    // A host that cannot be asked leaves the decision to the user.
  }
  if (answer == HostErrorAnswer::kNone) return std::nullopt;
  if (answer == HostErrorAnswer::kRetry) return ErrorAnswer::kRetry;
  if (answer == HostErrorAnswer::kIgnore) return ErrorAnswer::kIgnore;
  if (answer == HostErrorAnswer::kEndProgram) services.user.EndProgram();
  return ErrorAnswer::kAbort;
}

// The run's own commits free the memory that its transaction holds, in their order.
bool CommitToFreeMemory(const RunStatus& run) {
  return run.gInTransaction && run.transaction != nullptr && run.transaction->CommitToFreeMemory();
}

std::optional<ErrorAnswer> FixedAnswer(User& user, const Error& error, int attempt) {
  for (const auto& [number, notice, answer] : kFixedAnswers) {
    if (number != error.number()) continue;
    // An attempt of 4 is still answered with kRetry; from 5 on, the loop ends without an answer or
    // a notice, and the error goes on towards the error window. The kAbort entries have no such
    // limit.
    if (answer == ErrorAnswer::kRetry && attempt >= kMostAutomaticAttempts) break;
    if (!notice.empty()) user.ShowMessage(std::string(notice));
    return answer;
  }
  return std::nullopt;
}

ErrorReport ComposeReport(const Settings& settings, std::string_view label, const Error& error,
                          bool show_buttons, int stage) {
  ErrorReport report{
      .number = error.number(), .show_buttons = show_buttons, .show_phone = show_buttons};
  std::string text = error.what();
  if (report.number == db::kDiskError) {
    report.description = fmt::format(
        "NOTE: This error can be a disk error or can occur if your previous {} session failed to "
        "end properly.  If this message continues to occur on loading program, exit Windows & try "
        "again.",
        settings.gAppName);
  } else if (report.number == db::kRecordDeleted) {
    text +=
        "\rSolution:  Library may be corrupted.  Select ABORT and then try running Repair library "
        "from the File menu    ";
  }
  // The stage follows the number after a point and is left out when it is zero: error -3071 at
  // stage 2 shows "(-3071.2)", at stage 0 "(-3071)".
  report.message = fmt::format("{}  ({}{})\rProcedure: {}", text, report.number,
                               stage > 0 ? fmt::format(".{}", stage) : "", label);
  if (report.number >= kFirstAvoidableError) {
    report.assistance =
        "Note: This error is avoidable.  Refer to your manual for further assistance.";
    // Overrides the value taken from `show_buttons`, since the user is sent to the manual instead.
    report.show_phone = false;
  } else if (settings.IsRuntime()) {
    report.assistance = "Please contact technical support for assistance.";
  }
  return report;
}

// These are logged, but need no error window.
std::optional<ErrorAnswer> RecordAnswer(User& user, int number) {
  switch (number) {
    case db::kLockedHere:
      user.ShowMessage(
          "Sorry, this record is currently locked on another screen in your application.  Please "
          "close the form that has the record locked and then return to this screen and try "
          "again.");
      return ErrorAnswer::kAbort;
    case db::kRecordLocked:
    case db::kLockedByOther:
      return user.Confirm(
                 "Sorry, the record you are trying to access is locked on another machine.  Try "
                 "locking record again? ",
                 "Notice", Icon::kStop)
                 ? ErrorAnswer::kRetry
                 : ErrorAnswer::kAbort;
    case db::kNoCurrentRecord:
      return ErrorAnswer::kAbort;
    default:
      return std::nullopt;
  }
}

// The empty argument padded to 42 places draws the dashed line that starts each record. Lines are
// parted by "\r" as in the window's message, and WithCrLf adapts them for the file.
void WriteErrorLog(const Settings& settings, const ErrorReport& report, std::string_view response) {
  const std::string record = fmt::format(
      "{:-<42}\r{}  Version: {}\rERROR: {}\rUser description: {}\rUser Response: {}\r", "",
      FormatDate(DateTime::Now(), "mm/dd/yyyy - hh:nn:ss"), settings.gVersion, report.message,
      report.description.empty() ? "<NONE>" : report.description, response);
  try {
    AppendToFile(settings.gAppPath / "ERROR.LOG", WithCrLf(record));
  } catch (const Error&) {
    // The failure has been shown; one that cannot be logged must not cause another.
  }
}

// In the order of ErrorResponse.
constexpr std::string_view kResponses[] = {"Retry", "Ignore", "Abort", "End Program"};

}  // namespace

ErrorAnswer Services::ShowErrorWindow(ErrorReport& report) {
  ErrorResponse response;
  {
    // While the window is open, `unanswered_` points at the report, so that LogUnansweredError can
    // still record it if the program ends before an answer comes. The inner block restores the
    // pointer before the log is written below; otherwise the same failure could be logged twice.
    const ScopedValue open(unanswered_, &report);
    response = user.ShowError(report);
  }
  WriteErrorLog(settings, report, kResponses[static_cast<int>(response)]);
  // This comes after the log entry, so that the record exists before the program is given up.
  if (response == ErrorResponse::kEndProgram) user.AbandonProgram();
  if (response == ErrorResponse::kRetry) return ErrorAnswer::kRetry;
  return response == ErrorResponse::kIgnore ? ErrorAnswer::kIgnore : ErrorAnswer::kAbort;
}

// Records the failure of a window still open as answered by "End Program". Clearing the pointer
// makes a second call do nothing.
void Services::LogUnansweredError() {
  if (!unanswered_) return;
  WriteErrorLog(settings, *unanswered_, kResponses[static_cast<int>(ErrorResponse::kEndProgram)]);
  unanswered_ = nullptr;
}

// The first source with an answer decides: the host, freed memory, the fixed answers, the answers
// that are logged, and last the error window, which always yields one. A host's answer therefore
// leaves neither a notice nor a log record here.
ErrorAnswer Services::ErrorFunction(std::string_view label, const Error& error, bool show_buttons,
                                    int stage, int attempt) {
  // Masking comes first because the text goes on to the host, the window and the log.
  const Error masked(error.number(), db::MaskPasswords(error.what()));
  if (const auto answer = AskHost(*this, label, masked, stage)) return *answer;

  // The host has been asked about the error as the engine reported it; from here on the inner
  // number, if there is one, selects the answer.
  const Error shown = InnerEngineError(masked);
  if (shown.number() == kOutOfMemory && CommitToFreeMemory(run)) return ErrorAnswer::kRetry;
  if (const auto answer = FixedAnswer(user, shown, attempt)) return *answer;

  ErrorReport report = ComposeReport(settings, label, shown, show_buttons, stage);
  if (const auto answer = RecordAnswer(user, report.number)) {
    // The response is left empty because no button of the error window was pressed.
    WriteErrorLog(settings, report, "");
    return *answer;
  }
  return ShowErrorWindow(report);
}

}  // namespace qv
