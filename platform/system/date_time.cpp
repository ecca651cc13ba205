/*
 * Keeps a moment as one count of milliseconds from the midnight that begins day 0, and converts it
 * to and from other forms. Calendar parts enter through FromCivil, as the clock's do in Now, and
 * numbers of days through FromSerial, which FromDaysAndTime calls. Both refuse what lies outside
 * the years 1 to 9999, so Civil and Serial can convert back without a check.
 */
#include "platform/system/date_time.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {
namespace {

namespace chrono = std::chrono;

constexpr int64_t kDayMilliseconds = 86'400'000;
constexpr chrono::sys_days kDayZero = chrono::year(1899) / 12 / 30;

constexpr int64_t StartOf(chrono::sys_days day) {
  return (day - kDayZero).count() * kDayMilliseconds;
}

constexpr int64_t kFirstMoment = StartOf(chrono::year(1) / 1 / 1);
constexpr int64_t kEndOfTime = StartOf(chrono::year(10000) / 1 / 1);

constexpr bool Within(int number, int least, int most) { return number >= least && number <= most; }

}  // namespace

std::optional<DateTime> DateTime::FromCivil(const CivilTime& civil) {
  // Checked before any chrono type is built, as those keep their numbers in small types that a
  // large one would not fit.
  if (!Within(civil.year, 1, 9999) || !Within(civil.month, 1, 12) || !Within(civil.day, 1, 31) ||
      !Within(civil.hour, 0, 23) || !Within(civil.minute, 0, 59) || !Within(civil.second, 0, 59) ||
      !Within(civil.millisecond, 0, 999)) {
    return std::nullopt;
  }
  const chrono::year_month_day day = chrono::year(civil.year) / civil.month / civil.day;
  // Refuses the days that a month lacks, such as 30 February.
  if (!day.ok()) return std::nullopt;
  const int seconds = (civil.hour * 60 + civil.minute) * 60 + civil.second;
  return DateTime(StartOf(day) + seconds * 1000 + civil.millisecond);
}

std::optional<DateTime> DateTime::FromSerial(double days) {
  const double milliseconds = std::round(days * kDayMilliseconds);
  // Put this way round, the test fails for NaN as well. It must come before the cast, which is
  // undefined for numbers too large for int64_t.
  if (!(milliseconds >= kFirstMoment && milliseconds < kEndOfTime)) return std::nullopt;
  return DateTime(static_cast<int64_t>(milliseconds));
}

std::optional<DateTime> DateTime::FromDaysAndTime(double days) {
  const double whole = std::trunc(days);
  // -1.25 becomes -1 + 0.25 = -0.75 on the even scale.
  return FromSerial(whole + std::abs(days - whole));
}

// A leap second, 60 on the clock, is taken as 59, because FromCivil would refuse it.
DateTime DateTime::Now() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the clock tells of a time that exists
  return *FromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, std::min(local.tm_sec, 59)});
}

CivilTime DateTime::Civil() const {
  const int time = static_cast<int>(TimeOfDay());
  // Without its time of day the count is a whole number of days, even before day 0: -21,600,000
  // has the time 64,800,000, which leaves -1 day, at 18:00.
  const chrono::year_month_day day =
      kDayZero + chrono::days((milliseconds_ - time) / kDayMilliseconds);
  CivilTime civil = {.year = static_cast<int>(day.year()),
                     .month = static_cast<int>(static_cast<unsigned>(day.month())),
                     .day = static_cast<int>(static_cast<unsigned>(day.day()))};
  if (time == 0) return civil;  // as most dates are
  civil.hour = time / 3'600'000;
  civil.minute = time / 60'000 % 60;
  civil.second = time / 1000 % 60;
  civil.millisecond = time % 1000;
  return civil;
}

double DateTime::Serial() const { return static_cast<double>(milliseconds_) / kDayMilliseconds; }

}  // namespace qv
