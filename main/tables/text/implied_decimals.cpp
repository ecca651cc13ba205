/*
 * Converts number texts in place between a written decimal point and an implied one.
 */
#include "main/tables/text/implied_decimals.h"

#include <algorithm>
#include <iterator>

#include "platform/system/text.h"

namespace qv {

void InsertImpliedPoint(std::string& number, int places) {
  if (std::ssize(number) <= places || number.find('.') != number.npos) return;
  const auto last = std::find_if(number.rbegin(), number.rend(), IsDigit);
  const ptrdiff_t digits = std::find_if_not(last, number.rend(), IsDigit) - last;
  if (digits == 0) return;

  // With two places, "-5 " has one digit and its end at 2: a zero goes in at 1, then the point at
  // 1, giving "-.05 ".
  const ptrdiff_t end = number.rend() - last;
  const ptrdiff_t missing = std::max<ptrdiff_t>(places - digits, 0);
  number.insert(end - digits, missing, '0');
  number.insert(end + missing - places, 1, '.');
}

void RemoveImpliedPoint(std::string& number, int places) {
  // Without a point this is the size, so nothing is erased and zeros follow: "7" with two places
  // becomes "700".
  const size_t point = std::min(number.find('.'), number.size());
  number.erase(point, 1);
  number.resize(point + places, '0');
}

}  // namespace qv
