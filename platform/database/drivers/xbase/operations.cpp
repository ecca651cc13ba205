/*
 * Implements the operators and functions of index expressions as a table of names, argument types
 * and functions to apply. FindOperation picks an entry by name and by the letters of the argument
 * types, and the caller then applies it to a Call with values that are already evaluated. Because
 * the types have been matched by then, the functions read their arguments without checking number
 * or kind, except for optional trailing ones. Truths and dates travel in the number of a Datum: 0
 * is false, or a blank date.
 */
#include "platform/database/drivers/xbase/operations.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/database/drivers/directory/day_numbers.h"
#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db::xbase {
namespace {

Datum Text(std::string_view text) { return {.text = std::string(text)}; }
Datum Number(double number) { return {.number = number}; }

const std::string& TextAt(const Call& call, size_t i) { return call.arguments[i].text; }
double NumberAt(const Call& call, size_t i) { return call.arguments[i].number; }

// No text is longer than the upper bound, so a damaged expression cannot ask for much.
size_t CountAt(const Call& call, size_t i, size_t otherwise = 0) {
  if (i >= call.arguments.size()) return otherwise;
  const double count = NumberAt(call, i);
  // Fractions are cut off, and a negative count or one that is not a number becomes 0.
  return count > 0 ? static_cast<size_t>(std::min(count, 4096.0)) : 0;
}

// A text is compared only as far as the one on the right goes.
int Order(const Call& call) {
  const Datum& left = call.arguments[0];
  const Datum& right = call.arguments[1];
  // Two texts have the same default number and two numbers the same empty text, so one function
  // serves all types. "ABC" equals "AB" on the right, but "AB" comes before "ABC".
  if (left.number != right.number) return left.number < right.number ? -1 : 1;
  return left.text.compare(0, right.text.size(), right.text);
}

Datum Recased(const Call& call, std::string (*recase)(std::string_view)) {
  std::string text = TextAt(call, 0);
  if (IsAscii(text)) return {recase(text)};
  // Outside ASCII each byte is decoded, recased and encoded on its own. One whose counterpart the
  // code page lacks stays as it is, so the text keeps its length.
  for (char& byte : text) {
    std::string changed;
    if (call.code_page.AppendEncoded(changed, recase(call.code_page.Decode({&byte, 1})))) {
      byte = changed.front();
    }
  }
  return {std::move(text)};
}

// The width defaults to 10 and the decimals to 0. A number that is too wide is replaced by
// asterisks: 12345 in a width of 3 gives "***".
Datum Str(const Call& call) {
  const size_t width = CountAt(call, 1, 10);
  const std::string digits =
      FixedText(NumberAt(call, 0), static_cast<int>(std::min<size_t>(CountAt(call, 2), 18)));
  if (digits.size() > width) return {std::string(width, '*')};
  return {std::string(width - digits.size(), ' ') + digits};
}

Datum Substr(const Call& call) {
  const std::string& text = TextAt(call, 0);
  // Positions count from 1, and 0 is taken as 1. A start past the end is pulled back to it and
  // gives an empty text, where substr would throw. From "ABCDE", a start of 2 and a count of 3
  // give "BCD".
  const size_t start = std::min(std::max<size_t>(CountAt(call, 1), 1) - 1, text.size());
  return {text.substr(start, CountAt(call, 2, text.size()))};
}

Datum RightPart(const Call& call) {
  const std::string& text = TextAt(call, 0);
  // The cap keeps the subtraction from wrapping around when more is asked for than there is.
  return {text.substr(text.size() - std::min(CountAt(call, 1), text.size()))};
}

Datum PadRight(const Call& call) {
  std::string text = TextAt(call, 0);
  // Cuts a longer text as well, so the result has exactly the width asked for.
  text.resize(CountAt(call, 1), ' ');
  return {std::move(text)};
}

// The blanks between the two go to the end.
Datum JoinClosely(const Call& call) {
  // "AB  " and "CD" give "ABCD  ", as long as both together, so that keys made this way keep one
  // length.
  std::string text = std::string(TrimRight(TextAt(call, 0))) + TextAt(call, 1);
  text.resize(TextAt(call, 0).size() + TextAt(call, 1).size(), ' ');
  return {std::move(text)};
}

Datum Dtos(const Call& call) {
  const auto day = static_cast<int64_t>(NumberAt(call, 0));
  // A blank date takes 8 blanks, as many characters as a real one has digits. That keeps keys
  // equally long and lets DatePart slice either.
  if (day == 0) return {std::string(8, ' ')};
  std::string text;
  AppendPlainDate(text, FromDayNumber(day, Calendar::kJulian));
  return {std::move(text)};
}

// Cuts the part out of the year, month and day digits that Dtos writes: the month is the two
// digits from position 4.
Datum DatePart(const Call& call, size_t start, size_t digits) {
  return Number(Val(Dtos(call).text.substr(start, digits)));
}

// Both alternatives have been evaluated by now; this only selects one.
Datum Choose(const Call& call) { return call.arguments[NumberAt(call, 0) != 0 ? 1 : 2]; }

// "??" stands for any two arguments of one type.
constexpr Operation kOperations[] = {
    {"+", "CC", 'C', [](auto& c) { return Text(TextAt(c, 0) + TextAt(c, 1)); }},
    {"-", "CC", 'C', JoinClosely},
    {"+", "NN", 'N', [](auto& c) { return Number(NumberAt(c, 0) + NumberAt(c, 1)); }},
    {"-", "NN", 'N', [](auto& c) { return Number(NumberAt(c, 0) - NumberAt(c, 1)); }},
    {"*", "NN", 'N', [](auto& c) { return Number(NumberAt(c, 0) * NumberAt(c, 1)); }},
    {"-", "N", 'N', [](auto& c) { return Number(-NumberAt(c, 0)); }},
    {"==", "CC", 'L', [](auto& c) { return Number(TextAt(c, 0) == TextAt(c, 1)); }},
    {"==", "??", 'L', [](auto& c) { return Number(Order(c) == 0); }},
    {"=", "??", 'L', [](auto& c) { return Number(Order(c) == 0); }},
    {"<>", "??", 'L', [](auto& c) { return Number(Order(c) != 0); }},
    {"<", "??", 'L', [](auto& c) { return Number(Order(c) < 0); }},
    {"<=", "??", 'L', [](auto& c) { return Number(Order(c) <= 0); }},
    {">", "??", 'L', [](auto& c) { return Number(Order(c) > 0); }},
    {">=", "??", 'L', [](auto& c) { return Number(Order(c) >= 0); }},
    {"$", "CC", 'L', [](auto& c) { return Number(Contains(TextAt(c, 1), TextAt(c, 0))); }},
    {".AND.", "LL", 'L',
     [](auto& c) { return Number(NumberAt(c, 0) != 0 && NumberAt(c, 1) != 0); }},
    {".OR.", "LL", 'L', [](auto& c) { return Number(NumberAt(c, 0) != 0 || NumberAt(c, 1) != 0); }},
    {".NOT.", "L", 'L', [](auto& c) { return Number(NumberAt(c, 0) == 0); }},
    {"ALLTRIM", "C", 'C', [](auto& c) { return Text(Trim(TextAt(c, 0))); }},
    {"DAY", "D", 'N', [](auto& c) { return DatePart(c, 6, 2); }},
    {"DELETED", "", 'L', [](auto& c) { return Number(c.row.bytes.front() == kDeleted); }},
    {"DTOC", "DN", 'C', Dtos},
    {"DTOS", "D", 'C', Dtos},
    {"EMPTY", "C", 'L', [](auto& c) { return Number(IsBlank(TextAt(c, 0))); }},
    {"EMPTY", "D", 'L', [](auto& c) { return Number(NumberAt(c, 0) == 0); }},
    {"EMPTY", "N", 'L', [](auto& c) { return Number(NumberAt(c, 0) == 0); }},
    {"IIF", "LCC", 'C', Choose},
    {"IIF", "LNN", 'N', Choose},
    {"LEFT", "CN", 'C', [](auto& c) { return Text(TextAt(c, 0).substr(0, CountAt(c, 1))); }},
    {"LOWER", "C", 'C', [](auto& c) { return Recased(c, Lower); }},
    {"LTRIM", "C", 'C', [](auto& c) { return Text(TrimLeft(TextAt(c, 0))); }},
    {"MONTH", "D", 'N', [](auto& c) { return DatePart(c, 4, 2); }},
    {"PADR", "CN", 'C', PadRight},
    {"RECNO", "", 'N', [](auto& c) { return Number(c.row.number); }},
    {"RIGHT", "CN", 'C', RightPart},
    {"RTRIM", "C", 'C', [](auto& c) { return Text(TrimRight(TextAt(c, 0))); }},
    {"STR", "N", 'C', Str},
    {"STR", "NN", 'C', Str},
    {"STR", "NNN", 'C', Str},
    {"SUBSTR", "CN", 'C', Substr},
    {"SUBSTR", "CNN", 'C', Substr},
    {"TRIM", "C", 'C', [](auto& c) { return Text(TrimRight(TextAt(c, 0))); }},
    {"UPPER", "C", 'C', [](auto& c) { return Recased(c, Upper); }},
    {"VAL", "C", 'N', [](auto& c) { return Number(Val(TextAt(c, 0))); }},
    {"YEAR", "D", 'N', [](auto& c) { return DatePart(c, 0, 4); }},
};

}  // namespace

const Operation* FindOperation(std::string_view name, std::string_view takes) {
  const bool alike = takes.size() == 2 && takes[0] == takes[1];
  for (const Operation& operation : kOperations) {
    // "SUBS" finds SUBSTR, but a name under four characters must match in full. A new function
    // whose first four letters are already taken would be ambiguous when cut.
    const bool named = name.size() >= 4 ? operation.name.starts_with(name) : operation.name == name;
    if (named && (operation.takes == takes || (alike && operation.takes == "??")))
      return &operation;
  }
  return nullptr;
}

}  // namespace qv::db::xbase
