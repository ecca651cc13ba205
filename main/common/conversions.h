// The program's own rules for names, dates and numbers in text.

#pragma once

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

}  // namespace qv
