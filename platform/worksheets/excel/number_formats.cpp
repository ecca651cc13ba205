/*
 * Sorts Excel number formats into dates, times, numbers with fixed decimals and a plain rest.
 * FormatOfPicture reduces a picture to the codes of its first section and tests these in a fixed
 * order, while BuiltInFormat looks a number up in a table. Both answer a default NumberFormat
 * where nothing fits.
 */
#include "platform/worksheets/excel/number_formats.h"

#include <algorithm>
#include <string>

#include "platform/system/text.h"

namespace qv::wks::biff {
namespace {

using enum NumberFormat::Kind;

struct BuiltIn {
  int first;
  int last;
  NumberFormat format;
};

constexpr BuiltIn kBuiltIn[] = {
    {2, 2, {kFixed, 2}}, {4, 4, {kFixed, 2}}, {7, 8, {kFixed, 2}},   {14, 17, {kDate}},
    {18, 21, {kTime}},   {22, 22, {kDate}},   {27, 31, {kDate}},     {32, 35, {kTime}},
    {36, 36, {kDate}},   {45, 45, {kTime}},   {39, 40, {kFixed, 2}}, {43, 44, {kFixed, 2}},
    {47, 47, {kTime}},   {50, 58, {kDate}},
};

bool HasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// The first section, without its literal text, colours and conditions.
std::string CodesOf(std::string_view picture) {
  std::string codes;
  for (size_t at = 0; at < picture.size() && picture[at] != ';'; ++at) {
    const char code = picture[at];
    if (code == '"' || code == '[') {
      // Without a closing mark the search gives npos; the limit makes the loop end there, where
      // npos + 1 would wrap to 0 and start again.
      at = std::min(picture.find(code == '[' ? ']' : '"', at + 1), picture.size());
    } else if (code == '\\' || code == '_' || code == '*') {
      // Each of these codes applies to the character after it, which is skipped too.
      ++at;
    } else {
      codes += code;
    }
  }
  return codes;
}

// Hours, minutes or seconds that have passed are a quantity, and no point in time.
bool IsDuration(std::string_view picture) {
  return std::ranges::any_of(
      std::initializer_list<std::string_view>{"[h]", "[hh]", "[m]", "[mm]", "[s]", "[ss]"},
      [&](std::string_view code) { return Contains(picture, code); });
}

}  // namespace

NumberFormat FormatOfPicture(std::string_view picture) {
  const std::string lowered = Lower(picture);
  const std::string codes = CodesOf(lowered);
  // Durations are sought in the whole picture because CodesOf has dropped their brackets.
  if (IsDuration(lowered) || Contains(codes, "general") || Contains(codes, "standard")) return {};

  // Zeros after the seconds are their fraction; any other digit makes the picture a number's.
  const bool digits = HasAny(codes.substr(0, codes.find("s.0")), "0#?");
  // The order settles what "m" means: "d-mmm-yy" is a date by its "d", "h:mm" a time by its "h",
  // and only an "m" without any of these is a month.
  if (!digits && HasAny(codes, "yd")) return {kDate};
  if (!digits && HasAny(codes, "hs")) return {kTime};
  if (!digits && HasAny(codes, "m")) return {kDate};

  const size_t point = codes.find('.');
  if (point == std::string::npos || HasAny(codes, "%e")) return {};
  const size_t end = std::min(codes.find_first_not_of('0', point + 1), codes.size());
  // Counts the zeros right after the point: in "#,##0.00" the point is at 5 and the end at 8,
  // which gives 2.
  return {kFixed, static_cast<uint8_t>(end - point - 1)};
}

NumberFormat BuiltInFormat(int number) {
  for (const BuiltIn& entry : kBuiltIn) {
    if (number >= entry.first && number <= entry.last) return entry.format;
  }
  return {};
}

}  // namespace qv::wks::biff
