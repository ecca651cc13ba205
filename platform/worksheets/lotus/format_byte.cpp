#include "platform/worksheets/lotus/format_byte.h"

#include <array>

namespace qv::wks {
namespace {

using enum NumberFormat::Kind;

// The top bit protects the cell. The next three give the class, and the low four its decimals.
enum Class { kPlain = 0, kCurrency = 2, kThousands = 4, kSpecial = 7 };

// The special class keeps a choice in place of the decimals.
constexpr std::array<NumberFormat::Kind, 16> kSpecialKinds = {
    kGeneral, kGeneral, kDate, kDate, kDate, kGeneral, kGeneral, kTime,
    kTime,    kDate,    kDate, kTime, kTime, kGeneral, kGeneral, kGeneral,
};

constexpr uint8_t kProtected = 0x80;
constexpr uint8_t kDayMonthYear = 0xF2;
constexpr uint8_t kHourMinuteSecond = 0xF7;
constexpr uint8_t kDefault = 0xFF;

}  // namespace

NumberFormat FormatOfByte(uint8_t byte) {
  const uint8_t low = byte & 0x0F;
  switch (byte >> 4 & 7) {
    case kPlain:
    case kCurrency:
    case kThousands:
      return {kFixed, low};
    case kSpecial:
      return {kSpecialKinds[low]};
    default:
      return {};
  }
}

uint8_t FormatByte(NumberFormat format) {
  switch (format.kind) {
    case kFixed:
      return kProtected | format.decimals;
    case kDate:
      return kDayMonthYear;
    case kTime:
      return kHourMinuteSecond;
    default:
      return kDefault;
  }
}

}  // namespace qv::wks
