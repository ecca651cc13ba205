// Dates as the old formats count them.

#pragma once

#include <cstdint>

#include "platform/database/drivers/directory/failures.h"
#include "platform/system/date_time.h"

namespace qv::db {

// Each calendar is named by the number that it gives to DateTime's day 0.
enum class Calendar { kSerial = 0, kFromYearOne = 693'594, kJulian = 2'415'019 };

inline constexpr int64_t kMillisecondsPerDay = 86'400'000;

inline int32_t DayNumber(DateTime date, Calendar calendar) {
  return static_cast<int32_t>(date.DatePart().Serial()) + static_cast<int32_t>(calendar);
}

// Throws kInvalidFileFormat for a day or a time that does not exist.
inline DateTime FromDayNumber(int64_t day, Calendar calendar, int64_t milliseconds = 0) {
  const DateTime date =
      Expected(DateTime::FromSerial(static_cast<double>(day - static_cast<int>(calendar))),
               "It is no date.");
  Expect(milliseconds >= 0 && milliseconds < kMillisecondsPerDay, "It is no date.");
  const int time = static_cast<int>(milliseconds);
  CivilTime civil = date.Civil();
  civil.hour = time / 3'600'000;
  civil.minute = time / 60'000 % 60;
  civil.second = time / 1000 % 60;
  civil.millisecond = time % 1000;
  return Expected(DateTime::FromCivil(civil), "It is no date.");
}

}  // namespace qv::db
