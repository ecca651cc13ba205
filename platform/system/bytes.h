// The numbers of binary formats. Nothing here reads outside the bytes it is given.

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/error.h"

namespace qv {

static_assert(std::endian::native == std::endian::little);

// Throws kInvalidFileFormat when the bytes end before the slice does.
inline std::string_view Slice(std::string_view bytes, size_t offset, size_t size) {
  if (offset > bytes.size() || size > bytes.size() - offset) {
    throw Error(kInvalidFileFormat, "The data ends too soon.");
  }
  return bytes.substr(offset, size);
}

template <class Number>
Number SwapBytes(Number number) {
  auto bytes = std::bit_cast<std::array<char, sizeof(Number)>>(number);
  std::ranges::reverse(bytes);
  return std::bit_cast<Number>(bytes);
}

template <class Number>
Number LoadLe(std::string_view bytes, size_t offset) {
  Number number;
  std::memcpy(&number, Slice(bytes, offset, sizeof number).data(), sizeof number);
  return number;
}

template <class Number>
Number LoadBe(std::string_view bytes, size_t offset) {
  return SwapBytes(LoadLe<Number>(bytes, offset));
}

// The width is always written out: StoreLe<uint16_t>(header, 8, size).
template <class Number>
void StoreLe(std::string& bytes, size_t offset, std::type_identity_t<Number> number) {
  Slice(bytes, offset, sizeof number);
  std::memcpy(bytes.data() + offset, &number, sizeof number);
}

template <class Number>
void StoreBe(std::string& bytes, size_t offset, std::type_identity_t<Number> number) {
  StoreLe<Number>(bytes, offset, SwapBytes(number));
}

template <class Number>
void AppendLe(std::string& bytes, std::type_identity_t<Number> number) {
  bytes.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// The text of a fixed field that ends at its first zero byte.
inline std::string_view UpToZero(std::string_view bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

// For a person to read: "0A FF 00".
inline std::string HexText(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace qv
