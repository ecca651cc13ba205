/*
 * Reads dates from text by a layout or a format, and from values that already are dates or
 * numbers. DateConvert splits the text at its delimiter or by fixed widths and builds the day from
 * the parts, while ConvertToDate chooses by the kind of value. Both use ReadWithTime for a time of
 * day, giving it their own way of reading the day. What cannot be read comes back as an empty
 * optional.
 */
#include "main/engine/date_convert.h"

#include <algorithm>
#include <array>

#include "main/common/conversions.h"
#include "main/common/tokens.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Parts = std::array<std::string_view, 3>;

// Reads the day with `read_day`, and adds the time of day if one follows.
template <class DayReader>
std::optional<DateTime> ReadWithTime(std::string_view text, DayReader read_day) {
  text = Trim(text);
  const size_t colon = text.find(':');
  // The time begins after the last blank or "T" before the first colon. In "12/31/1999 10:30" the
  // colon is at 13 and the gap at 10. Without a colon the whole text is the day.
  const size_t gap = colon == std::string_view::npos ? colon : text.find_last_of(" T", colon);
  if (gap == std::string_view::npos) return read_day(text);

  const std::optional<DateTime> day = read_day(TrimRight(text.substr(0, gap)));
  if (!day) return std::nullopt;
  // The day is written again in standard form, so ParseDate reads the time without having to know
  // the layout.
  return ParseDate(IsoText(*day).append(" ").append(text.substr(gap + 1)));
}

Parts DelimitedParts(std::string_view text, std::string_view delimiter) {
  const std::vector<std::string_view> items = ListItems(text, delimiter);
  Parts parts;
  // Items after the third are ignored, and parts without an item stay empty.
  for (size_t i = 0; i < std::min(parts.size(), items.size()); ++i) parts[i] = Trim(items[i]);
  return parts;
}

// No parts where the text has another length, which would give a date that was never meant.
Parts FixedParts(std::string_view text, const DateLayout& layout) {
  const size_t year_width = layout.four_digit_year ? 4 : 2;
  Parts parts;
  if (text.size() != 4 + year_width) return parts;
  // With the order "MDY" and a four-digit year, "12311999" gives "12", "31" and "1999".
  for (size_t i = 0; i < parts.size(); ++i) {
    parts[i] = text.substr(0, layout.order[i] == 'Y' ? year_width : 2);
    text.remove_prefix(parts[i].size());
  }
  return parts;
}

// 0, which no date has as a part, for anything but a few digits.
int PartNumber(std::string_view part) {
  return part.size() <= 4 && std::ranges::all_of(part, IsDigit) ? IntVal(part) : 0;
}

std::optional<DateTime> DayFromParts(const Parts& parts, std::string_view order) {
  // The order must hold all three letters, or at() throws. DateConvert makes sure of that before
  // it reads anything.
  const std::string_view year = parts.at(order.find('Y'));
  const std::string_view month = parts.at(order.find('M'));
  // "99" becomes 1999 and "5" becomes 1905, while "1999" stays as it is. An empty year is left
  // out, since it would otherwise pass for 1900.
  const bool short_year = year.size() <= 2 && !year.empty() && std::ranges::all_of(year, IsDigit);
  return DateTime::FromCivil({.year = PartNumber(year) + (short_year ? 1900 : 0),
                              .month = MonthFromName(month).value_or(PartNumber(month)),
                              .day = PartNumber(parts.at(order.find('D')))});
}

}  // namespace

bool DateLayout::HasOrder() const {
  // Each letter must occur exactly once and in upper case, so callers convert the order first.
  return std::ranges::is_permutation(order, std::string_view("MDY"));
}

std::string DateLayout::Mask() const {
  std::string mask;
  if (!HasOrder()) return mask;
  for (const char letter : order) {
    if (!mask.empty()) mask += delimiter;
    // The order "MDY" with "/" and a four-digit year gives "MM/DD/YYYY".
    mask.append(letter == 'Y' && four_digit_year ? 4 : 2, letter);
  }
  return mask;
}

std::optional<DateTime> DateConvert(std::string_view text, const DateLayout& layout) {
  if (!layout.HasOrder()) return std::nullopt;
  return ReadWithTime(text, [&](std::string_view day) {
    return DayFromParts(
        layout.delimiter.empty() ? FixedParts(day, layout) : DelimitedParts(day, layout.delimiter),
        layout.order);
  });
}

std::optional<DateTime> ConvertToDate(const Value& value, std::string_view format,
                                      std::string_view delimiter) {
  if (value.IsDate()) return value.date();
  if (value.IsNumber()) return DateTime::FromSerial(value.ToNumber());
  if (!value.IsText()) return std::nullopt;
  if (format.empty()) return ParseDate(value.text());
  const auto read_day = [&](std::string_view day) { return TextToDate(format, day, delimiter); };
  // A text no longer than its format goes to TextToDate whole, so that a colon in it is not taken
  // for the start of an added time.
  const bool is_day_alone = value.text().size() <= format.size();
  return is_day_alone ? read_day(value.text()) : ReadWithTime(value.text(), read_day);
}

}  // namespace qv
