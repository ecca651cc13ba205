// The small conversions that formatting options are made of.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/text.h"
#include "platform/system/value.h"

namespace qv {

// Makes a text the number that its digits, its first "." and a "-" before them spell: "$1,234.50"
// is 1234.5. A whole number becomes an integer, so that none of its digits is lost. A text without
// a digit stays, and the answer is false.
bool TextToNumber(Value& text);
// Makes the number of a plain text, as TextToNumber would: a "-" perhaps, then up to 15 digits and
// points, one point at most and a digit last. Most numbers in a file are written so. Another text
// stays, and the answer is false.
bool ReadShortNumber(std::string_view text, Value& number);

// "12-" becomes "-12", as mainframes write their signs behind.
void MoveSignToFront(std::string& text);

// YES, Y, 1, TRUE and T, or NO, N, 0, FALSE and F, in any case.
std::optional<bool> TextToYesNo(std::string_view text);

// "John Smith" gives "Smith, John", and back. What has no two parts gives an empty text.
std::string LastFirst(std::string_view name);
std::string FirstLast(std::string_view name);

// With zeros after the sign up to the width. A number that is wider stays as it is.
std::string PadNumber(const Value& number, size_t width);
// A text of nothing but zeros stays.
std::string_view qvRemoveLeadingZeros(std::string_view text);

// Advances digits and letters like an odometer, which grows when it runs over: "0099" gives "0100",
// "A9" gives "B0" and "99" gives "100". Other characters stay.
void AdvanceCounter(std::string& counter);

// Missing, or a text of nothing but blanks.
inline bool IsBlankValue(const Value& value) {
  return value.IsMissing() || (value.IsText() && IsBlank(value.text()));
}

}  // namespace qv
