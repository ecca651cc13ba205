// Dates in text, in any order of day, month and year.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/date_time.h"
#include "platform/system/value.h"

namespace qv {

struct DateLayout {
  // False for no order and for "<None>".
  bool HasOrder() const;
  // For FormatDate; without an order, the empty mask of the standard text.
  std::string Mask() const;

  std::string order;  // "MDY", "YMD", "MYD", "DMY", "DYM" or "YDM"
  std::string delimiter;
  bool four_digit_year = false;
};

// Reads a date in the layout, with the time of day that may follow it. A two-digit year is 19xx.
std::optional<DateTime> DateConvert(std::string_view text, const DateLayout& layout);

// None for what cannot be read as a date. A text is read by the `format` and `delimiter` of its
// table where they are given, and else in any of the usual forms.
std::optional<DateTime> ConvertToDate(const Value& value, std::string_view format = {},
                                      std::string_view delimiter = {});

}  // namespace qv
