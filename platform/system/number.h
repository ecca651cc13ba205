// Numbers as text, whatever the locale.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The number that the whole text spells, with blanks around it, a sign, a point and an exponent
// allowed.
std::optional<double> ParseNumber(std::string_view text);
std::optional<int64_t> ParseInteger(std::string_view text);

// The number that the text begins with, blanks skipped; 0 when there is none.
double Val(std::string_view text);
// The same, without its fraction and held within the range of an int.
int IntVal(std::string_view text);

// The shortest text that reads back as the same number. It never has an exponent.
// Puts the two last digits of the number at `place`.
inline void PutDigitPair(char* place, unsigned number) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
      "46"
      "47484950515253545556575859606162636465666768697071727374757677787980818283848586878889909192"
      "93"
      "949596979899";
  const unsigned pair = number % 100 * 2;
  place[0] = kPairs[pair];
  place[1] = kPairs[pair + 1];
}

std::string NumberText(double number);
void AppendNumber(std::string& text, double number);
void AppendInteger(std::string& text, int64_t number);

// With exactly that many decimals. What is rounded is the shortest text, half away from zero, so
// 2.675 gives "2.68". There is no "-0".
std::string FixedText(double number, int decimals);
// True when the number had more decimals, so that the text stands for another number.
bool AppendFixed(std::string& text, double number, int decimals);
// The same, the long way that every number can take. AppendFixed takes a shorter one where the
// number has no more decimals than are asked for, and must agree with this.
bool AppendFixedByShortestText(std::string& text, double number, int decimals);

// The double with the same shortest text: 0.1f gives 0.1, not 0.100000001490116.
double Widen(float number);

}  // namespace qv
