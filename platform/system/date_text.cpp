// Dates from text and as text.

#include <algorithm>
#include <array>

#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// In calendar order, since a month's number is its place here plus one. The parser and the masks
// both read this table.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// One of the three parts of a date.
struct DatePiece {
  int number = 0;
  size_t digits = 0;  // 0 for the name of a month

  bool IsMonthName() const { return digits == 0; }
  // The count of digits decides, not the value: "96" is 1996 and "05" is 1905, but "0096" stays
  // the year 96.
  int AsYear() const { return digits <= 2 ? 1900 + number : number; }
};

// Each Read function takes what it has read off the text, and answers false when it is not there.
class DateParser {
 public:
  explicit DateParser(std::string_view text) : text_(Trim(text)) {}

  // Takes a day and then a time off the front of the text; anything left at the end makes the
  // whole text no date. Most ranges are left to FromCivil, which refuses a month 13 or 30
  // February.
  std::optional<DateTime> Parse() {
    if (StartsWithTime()) {
      // A time alone lies on day 0. The day must be filled in, for the zeros of a fresh CivilTime
      // are no date to FromCivil.
      civil_ = DateTime().Civil();
    } else {
      if (!ReadDay()) return std::nullopt;
      if (text_.empty()) return DateTime::FromCivil(civil_);
      if (!Skip('T') && !Skip(' ')) return std::nullopt;
      text_ = TrimLeft(text_);
    }
    if (!ReadTime() || !text_.empty()) return std::nullopt;
    return DateTime::FromCivil(civil_);
  }

 private:
  // A colon after one or two characters, as in "9:30" or "13:05". No form of a day has one there.
  bool StartsWithTime() const { return text_.size() > 2 && (text_[1] == ':' || text_[2] == ':'); }

  bool Skip(char c) {
    if (!text_.starts_with(c)) return false;
    text_.remove_prefix(1);
    return true;
  }

  // Answers how many digits there were.
  size_t ReadDigits(int& number, size_t most) {
    size_t count = 0;
    // The number becomes 0 even when there is no digit. Digits beyond the most asked for stay in
    // the text, for the caller to refuse or to read.
    for (number = 0; count < most && count < text_.size() && IsDigit(text_[count]); ++count) {
      number = number * 10 + (text_[count] - '0');
    }
    text_.remove_prefix(count);
    return count;
  }

  std::string_view ReadWord() {
    const std::string_view word(text_.begin(), std::ranges::find_if_not(text_, IsAsciiLetter));
    text_.remove_prefix(word.size());
    return word;
  }

  bool ReadPiece(DatePiece& piece) {
    piece.digits = ReadDigits(piece.number, 4);
    // A fifth digit fails the piece, so that "19960704" is not split into 1996 and something else.
    if (piece.digits > 0) return text_.empty() || !IsDigit(text_[0]);
    // A word that names no month, or no word at all, gives 0, which the next line refuses.
    piece.number = MonthFromName(ReadWord()).value_or(0);
    return piece.number > 0;
  }

  // Reads all three pieces before it decides which is which, because their order depends on how
  // they are written. At most one may be a name, and never the last.
  bool ReadDay() {
    DatePiece first, second, third;
    if (!ReadPiece(first)) return false;
    SkipSeparator();
    if (!ReadPiece(second)) return false;
    SkipSeparator();
    if (!ReadPiece(third) || third.IsMonthName()) return false;
    if (first.IsMonthName() && second.IsMonthName()) return false;

    // Three or four digits in front can only be a year. The month in the middle may then be a
    // number or a name, as in "1996-Jul-04".
    if (first.digits > 2) {
      civil_ = {first.number, second.number, third.number};
    } else if (second.IsMonthName()) {
      // "4-Jul-96" gives the day 4, the month 7 and the year 1900 + 96.
      civil_ = {third.AsYear(), second.number, first.number};
    } else {
      // This serves "July 4, 1996" as well as "7/4/96": the name has already become the number 7.
      civil_ = {third.AsYear(), first.number, second.number};
    }
    return true;
  }

  // A separator may also be missing, as in "4Jul1996", where the change from digits to letters
  // parts the pieces. Blanks may follow a comma, a full stop or nothing, but not a hyphen or a
  // slash.
  void SkipSeparator() {
    if (Skip('-') || Skip('/')) return;
    if (!Skip(',')) Skip('.');
    text_ = TrimLeft(text_);
  }

  // Hour and minute are required, the seconds and their fraction are not. A "Z" is accepted but
  // shifts nothing, as a DateTime has no time zone.
  bool ReadTime() {
    if (!ReadDigits(civil_.hour, 2) || !Skip(':') || !ReadDigits(civil_.minute, 2)) return false;
    if (Skip(':')) {
      if (!ReadDigits(civil_.second, 2)) return false;
      if (Skip('.') && !ReadFraction()) return false;
    }
    return text_.empty() || Skip('Z') || ReadHalfOfDay();
  }

  bool ReadFraction() {
    const size_t digits = ReadDigits(civil_.millisecond, 3);
    // Scales what was read to thousandths: ".25" reads as 25 with two digits, and one more turn
    // makes it 250.
    for (size_t i = digits; i < 3; ++i) civil_.millisecond *= 10;
    int finer = 0;
    // Up to six finer digits are dropped without rounding, so ".1239" is 123 milliseconds. They
    // must still be taken off the text, or Parse would find something left over.
    ReadDigits(finer, 6);
    return digits > 0;
  }

  bool ReadHalfOfDay() {
    text_ = TrimLeft(text_);
    const std::string_view word = ReadWord();
    const bool afternoon = EqualsNoCase(word, "PM");
    // "13:05 PM" is refused, as an hour above 12 belongs to no half of the day.
    if (civil_.hour > 12 || !(afternoon || EqualsNoCase(word, "AM"))) return false;
    // Twelve counts as 0 in both halves: 12 AM becomes 0, 12 PM becomes 0 + 12 = 12, and 1 PM
    // becomes 13.
    civil_.hour = civil_.hour % 12 + (afternoon ? 12 : 0);
    return true;
  }

  std::string_view text_;
  CivilTime civil_;
};

// The last `width` digits of the number.
void PutDigits(char* place, unsigned number, int width) {
  // Goes in pairs from the right, with an odd digit left for the front: 250 in a width of 3 puts
  // 50 in the last two places and then the 2 before them. A shorter number gets leading zeros.
  for (; width >= 2; number /= 100) {
    width -= 2;
    PutDigitPair(place + width, number);
  }
  if (width == 1) *place = static_cast<char>('0' + number % 10);
}

void AppendDigits(std::string& text, int number, int width) {
  // The widest number is a year; a width above 4 would write past the array.
  char digits[4];
  PutDigits(digits, number, width);
  text.append(digits, width);
}

void AppendClock(std::string& text, const CivilTime& civil) {
  AppendDigits(text, civil.hour, 2);
  AppendDigits(text += ':', civil.minute, 2);
  AppendDigits(text += ':', civil.second, 2);
}

void AppendStandard(std::string& text, DateTime date) {
  const CivilTime civil = date.Civil();
  // Day 0 stands for no day at all, so midnight of 30 December 1899 comes out as "00:00:00".
  if (date.DatePart() == DateTime()) return AppendClock(text, civil);
  AppendDigits(text, civil.month, 2);
  AppendDigits(text += '/', civil.day, 2);
  AppendDigits(text += '/', civil.year, 4);
  if (date.HasTime()) AppendClock(text += ' ', civil);
}

}  // namespace

std::optional<DateTime> ParseDate(std::string_view text) { return DateParser(text).Parse(); }

std::string IsoText(DateTime date) {
  std::string text;
  AppendIso(text, date);
  return text;
}

void AppendIso(std::string& text, DateTime date) {
  const CivilTime civil = date.Civil();
  // The letters only hold places for the digits; the hyphens are what stays. The year 1996 is
  // written as 1996 / 100 = 19 and then as the last two digits of the whole number.
  char day[] = "yyyy-mm-dd";
  PutDigitPair(day, civil.year / 100);
  PutDigitPair(day + 2, civil.year);
  PutDigitPair(day + 5, civil.month);
  PutDigitPair(day + 8, civil.day);
  text.append(day, sizeof day - 1);
  if (date.HasTime()) AppendClock(text += ' ', civil);
  // The clock is sure to stand before the fraction, because HasTime counts milliseconds too: a
  // quarter of a second past midnight gives " 00:00:00.250".
  if (civil.millisecond != 0) AppendDigits(text += '.', civil.millisecond, 3);
}

void AppendPlainDate(std::string& text, DateTime date) {
  const CivilTime civil = date.Civil();
  char day[8];
  PutDigitPair(day, civil.year / 100);
  PutDigitPair(day + 2, civil.year);
  PutDigitPair(day + 4, civil.month);
  PutDigitPair(day + 6, civil.day);
  // Unlike the array in AppendIso, this one has no terminator to leave out.
  text.append(day, sizeof day);
}

std::string DateText(DateTime date) { return FormatDate(date, ""); }

std::string FormatDate(DateTime date, std::string_view mask) {
  std::string text;
  AppendDate(text, date, mask);
  return text;
}

void AppendDate(std::string& text, DateTime date, std::string_view mask) {
  DateMask(mask).AppendTo(text, date);
}

// Each part is the longest run of one letter, of at most four, that stands for something.
DateMask::DateMask(std::string_view mask) : mask_(mask) {
  for (size_t start = 0; start < mask_.size();) {
    const std::string_view rest = std::string_view(mask_).substr(start);
    // This bit makes a capital small. Only "M" and "m" give "m", and so for the other letters, so
    // no other character is mistaken for one.
    const char letter = static_cast<char>(rest[0] | 0x20);
    int run = 1;
    while (run < 4 && run < std::ssize(rest) && (rest[run] | 0x20) == letter) ++run;

    // A part is text unless a case below claims it. That covers separators, unknown letters and a
    // single y, h, n or s.
    Part part = {.piece = Piece::kText, .width = std::min(run, 2), .start = start, .size = 0};
    if (letter == 'm' && run >= 3) {
      part.piece = Piece::kMonthName;
      part.width = run;
    } else if (letter == 'y' && run == 4) {
      part.piece = Piece::kYear;
      part.width = 4;
    } else {
      // Longer runs are cut, and the loop goes on with the rest: "yyy" becomes a two-digit year
      // and a "y" as text, "dddd" the day twice.
      run = std::min(run, 2);
      if (letter == 'm') {
        part.piece = Piece::kMonth;
      } else if (letter == 'd') {
        part.piece = Piece::kDay;
      } else if (run == 2 && letter == 'y') {
        part.piece = Piece::kYear;
      } else if (run == 2 && letter == 'h') {
        part.piece = Piece::kHour;
      } else if (run == 2 && letter == 'n') {
        part.piece = Piece::kMinute;
      } else if (run == 2 && letter == 's') {
        part.piece = Piece::kSecond;
      }
    }
    part.size = run;
    // A month's name, "September" at most, is the only part longer than its letters.
    longest_ += part.piece == Piece::kMonthName ? 9 : std::max<size_t>(run, 2);
    parts_.push_back(part);
    start += run;
  }
  // A month or a day of one letter takes two digits from the tenth on.
  in_place_ = !mask_.empty() && std::ranges::none_of(parts_, [](const Part& part) {
    const bool grows = (part.piece == Piece::kMonth || part.piece == Piece::kDay) && part.width < 2;
    return part.piece == Piece::kMonthName || grows;
  });
  if (!in_place_) return;
  for (const Part& part : parts_) {
    if (part.piece != Piece::kText) numbers_in_place_.push_back(part);
  }
}

// Written in place, as a text file writes a date for each of its records. Nearly every mask that
// a file has, such as "yyyy-mm-dd", has a width of its own, and is then copied and filled in.
void DateMask::AppendTo(std::string& text, DateTime date) const {
  if (mask_.empty()) return AppendStandard(text, date);
  const CivilTime civil = date.Civil();
  if (!in_place_) return AppendPartByPart(text, civil);
  const size_t start = text.size();
  text += mask_;
  // Taken only now, since adding the mask may have moved the text to other memory.
  char* const place = text.data() + start;
  // Each of them has two digits or four.
  for (const Part& part : numbers_in_place_) {
    const unsigned number = NumberOf(part.piece, civil);
    if (part.width == 4) {
      PutDigitPair(place + part.start, number / 100);
      PutDigitPair(place + part.start + 2, number);
    } else {
      PutDigitPair(place + part.start, number);
    }
  }
}

unsigned DateMask::NumberOf(Piece piece, const CivilTime& civil) {
  switch (piece) {
    case Piece::kYear:
      return civil.year;
    case Piece::kMonth:
      return civil.month;
    case Piece::kDay:
      return civil.day;
    case Piece::kHour:
      return civil.hour;
    case Piece::kMinute:
      return civil.minute;
    // Text and month names never come here, so only the second is left.
    default:
      return civil.second;
  }
}

void DateMask::AppendPartByPart(std::string& text, const CivilTime& civil) const {
  const size_t start = text.size();
  // Makes room for the longest result, so that the parts can be written without checking; the last
  // line cuts off what they did not use. A new kind of part must therefore be counted in longest_.
  text.resize(start + longest_);
  char* place = text.data() + start;
  const auto put = [&](unsigned number, int width) {
    PutDigits(place, number, width);
    place += width;
  };
  for (const Part& part : parts_) {
    switch (part.piece) {
      case Piece::kText:
        place = std::copy_n(mask_.data() + part.start, part.size, place);
        break;
      case Piece::kMonthName: {
        const std::string_view name = kMonthNames[civil.month - 1];
        // A width of 3 gives "Sep", a width of 4 the whole "September".
        place = std::copy_n(name.begin(), part.width == 3 ? 3 : name.size(), place);
        break;
      }
      case Piece::kYear:
        put(civil.year, part.width);
        break;
      case Piece::kMonth:
        // A single letter gives "7" for July but "10" for October, which in one place would lose
        // its first digit.
        put(civil.month, civil.month >= 10 ? 2 : part.width);
        break;
      case Piece::kDay:
        put(civil.day, civil.day >= 10 ? 2 : part.width);
        break;
      case Piece::kHour:
        put(civil.hour, 2);
        break;
      case Piece::kMinute:
        put(civil.minute, 2);
        break;
      case Piece::kSecond:
        put(civil.second, 2);
        break;
    }
  }
  text.resize(static_cast<size_t>(place - text.data()));
}

std::optional<int> MonthFromName(std::string_view name) {
  for (int month = 1; const std::string_view full : kMonthNames) {
    // Nothing between three letters and the whole name will do: "Sep" is a month, "Sept" is not.
    if (EqualsNoCase(name, full) || EqualsNoCase(name, full.substr(0, 3))) return month;
    ++month;
  }
  return std::nullopt;
}

}  // namespace qv
