// Numbers that a text file holds without their decimal point: with two places, 12345 is 123.45.

#pragma once

#include <string>

namespace qv {

// Blanks and a sign, before or after the digits, stay where they are. A text that has a point of
// its own, or is no longer than `places`, is left alone.
void InsertImpliedPoint(std::string& number, int places);

// From a number without an exponent. Its fraction is cut, or filled with zeros, to `places` digits.
void RemoveImpliedPoint(std::string& number, int places);

}  // namespace qv
