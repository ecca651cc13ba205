// A date and a time of day, in no time zone.

#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct CivilTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// From the year 1 to 9999. Day 0 is 30 December 1899; a time of day alone lies on that day.
class DateTime {
 public:
  constexpr DateTime() = default;

  // None for a day or a time that does not exist.
  static std::optional<DateTime> FromCivil(const CivilTime& civil);
  // From the days since day 0, with the time of day as their fraction. The scale is even:
  // -0.25 is six in the evening before day 0.
  static std::optional<DateTime> FromSerial(double days);
  // As Access files keep a date: the whole days from day 0, counted back before it, and a fraction
  // that counts the time of day forward from midnight whatever the sign. -1.25 is six in the
  // morning of 29 December 1899.
  static std::optional<DateTime> FromDaysAndTime(double days);
  // What the clock on the wall shows.
  static DateTime Now();

  CivilTime Civil() const;
  double Serial() const;
  DateTime DatePart() const { return DateTime(milliseconds_ - TimeOfDay()); }
  DateTime TimePart() const { return DateTime(TimeOfDay()); }
  bool HasTime() const { return TimeOfDay() != 0; }

  friend auto operator<=>(DateTime, DateTime) = default;

 private:
  static constexpr int64_t kDayMilliseconds = 86'400'000;

  constexpr explicit DateTime(int64_t milliseconds) : milliseconds_(milliseconds) {}
  // Counted forward from midnight, on either side of day 0.
  int64_t TimeOfDay() const {
    const int64_t rest = milliseconds_ % kDayMilliseconds;
    return rest < 0 ? rest + kDayMilliseconds : rest;
  }

  int64_t milliseconds_ = 0;
};

// Reads the usual forms, each with an optional time of day, or a time alone: 1996-07-04 (also with
// "T" before the time), 7/4/96, 7-4-1996, 4-Jul-1996, July 4, 1996. Of three numbers the month
// comes first unless the year does. A two-digit year is 19xx.
std::optional<DateTime> ParseDate(std::string_view text);

// How dates are stored: "1996-07-04", with " 13:05:00" and ".250" where they are not zero.
std::string IsoText(DateTime date);
void AppendIso(std::string& text, DateTime date);

// The eight digits of the day alone, "19960704", as xBase tables keep it.
void AppendPlainDate(std::string& text, DateTime date);

// The standard text: "07/04/1996", "07/04/1996 13:05:00", or "13:05:00" for a time alone.
std::string DateText(DateTime date);

// The mask knows yyyy, yy, mmmm, mmm, mm, m, dd, d, hh, nn and ss in either case, and copies
// everything else. An empty mask gives the standard text.
std::string FormatDate(DateTime date, std::string_view mask);
void AppendDate(std::string& text, DateTime date, std::string_view mask);

// A mask read once, for the many dates that a table or a field formats with it.
class DateMask {
 public:
  explicit DateMask(std::string_view mask);
  void AppendTo(std::string& text, DateTime date) const;

 private:
  enum class Piece : uint8_t { kText, kMonthName, kYear, kMonth, kDay, kHour, kMinute, kSecond };
  struct Part {
    Piece piece;
    int width;           // of a number: its digits, or the least of them for a month or a day
    size_t start, size;  // of its letters in the mask
  };

  // Of a part that is a number.
  static unsigned NumberOf(Piece piece, const CivilTime& civil);
  void AppendPartByPart(std::string& text, const CivilTime& civil) const;

  std::string mask_;
  std::vector<Part> parts_;
  size_t longest_ = 0;  // of the text that the parts make
  // Where each number has as many digits as its letters, the text is the mask with digits in the
  // place of the letters: these parts.
  std::vector<Part> numbers_in_place_;
  bool in_place_ = false;
};

// 1 to 12 for an English month name or its first three letters, in any case.
std::optional<int> MonthFromName(std::string_view name);

}  // namespace qv
