// The program's own rules for names, dates and numbers in text.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/date_time.h"

namespace qv {

// O'Brien, McDonald-Smith, MacLeod.
std::string CapitalizeName(std::string_view text);
// For aliases, where CapitalizeName would make "MacHine" of a table of machines.
std::string CapitalizeWords(std::string_view text);

// Reads a date written in an order such as "MM/DD/YY" or, without a delimiter, "YYYYMMDD".
std::optional<DateTime> TextToDate(std::string_view order, std::string_view text,
                                   std::string_view delimiter);

// An order read once, for the many dates of a field. Read gives what TextToDate gives.
class DateOrder {
 public:
  DateOrder(std::string_view order, std::string_view delimiter);
  std::optional<DateTime> Read(std::string_view text) const;

 private:
  // Where the digits of a part stand, one after another.
  struct Run {
    uint8_t start = 0;
    uint8_t size = 0;
  };

  std::optional<DateTime> ReadAligned(std::string_view text) const;

  std::string order_;
  std::string delimiter_;
  // A text of the order's size is read by where its characters stand: the digits of the year, the
  // month and the day where the order has their letters, and elsewhere the order's own characters.
  // False where TextToDate reads even those texts another way.
  bool aligned_ = false;
  std::array<Run, 3> parts_{};  // year, month, day
  std::array<uint8_t, 10> own_{};
  size_t own_count_ = 0;
  bool short_year_ = false;  // of one or two digits, which are 19xx
};

}  // namespace qv
