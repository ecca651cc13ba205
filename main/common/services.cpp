#include "main/common/services.h"

#include <time.h>

#include <new>

namespace qv {
namespace {

// With the clock's own tick of some milliseconds, this stays within 50.
constexpr std::chrono::milliseconds kYieldInterval(40);

// Several times cheaper than the exact clock, which matters when it is read for every record.
std::chrono::nanoseconds CoarseClock() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

Error AsError(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const Error*>(&failure)) return *error;
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return Error(kOutOfMemory, "Out of memory");
  return Error(kIllegalCall, failure.what());
}

bool Services::YieldIsDue() {
  const std::chrono::nanoseconds now = CoarseClock();
  if (now < next_yield_) return false;
  next_yield_ = now + kYieldInterval;
  return true;
}

void Services::CancelRun(std::string_view reason) {
  run_status_.cancel_requested = true;
  run_status_.confirm_cancel = false;
  if (!reason.empty()) run_status_.cancel_reason = reason;
  run_window.ShowStatus("Cancelled");
}

void Services::AskToCancelRun() {
  // A cancel that is already asked for without a question stays so.
  if (run_status_.cancel_requested) return;
  run_status_.cancel_requested = run_status_.confirm_cancel = true;
}

ErrorAnswer Services::HandleFailure(std::string_view label, const std::exception& failure,
                                    int stage, int attempt) {
  if (!settings.gTrapErrors) {
    user.Ask({.text = db::MaskPasswords(failure.what()), .icon = Icon::kExclamation});
    user.AbandonProgram();
  }
  return ErrorFunction(label, AsError(failure), true, stage, attempt);
}

}  // namespace qv
