/*
 * Converts text between UTF-8, which the program uses within, and single-byte code pages or
 * UTF-16. A CodePage holds the characters of its upper 128 bytes; the lower half is taken as
 * ASCII. Decoding looks a byte up in that table and encoding searches the table for the character.
 * Windows-1252 is built from constants, and the other pages are loaded through iconv when Find is
 * first asked for them. ASCII text is recognised first and copied as it is.
 */
#include "platform/system/encoding.h"

#include <fmt/format.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/system/bytes.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using UpperHalf = std::array<char32_t, 128>;

// Windows-1252 is not listed, because Find answers it before it looks here.
constexpr int kSingleBytePages[] = {437,  737,  775,  850,  852,  855,   857,  858,  860,
                                    861,  862,  863,  865,  866,  869,   874,  1250, 1251,
                                    1253, 1254, 1255, 1256, 1257, 10000, 10007};

// Windows-1252 is Latin-1 but for these, the bytes from 0x80 on.
constexpr std::u32string_view kWindows1252Row = U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
// A character missing from the row would give each later byte the character of its neighbour.
static_assert(kWindows1252Row.size() == 32);

// A byte that its page leaves undefined becomes a private character, so that it survives.
constexpr char32_t kPrivateCharacters = 0xF700;

std::optional<UpperHalf> LoadUpperHalf(int number) {
  const std::string name = number == 10000 ? "MACINTOSH" : fmt::format("CP{}", number);
  const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const ScopeExit close([&] { iconv_close(converter); });

  UpperHalf half;
  for (size_t i = 0; i < half.size(); ++i) {
    char byte = static_cast<char>(0x80 + i);
    // Set before the conversion, which writes nothing for an undefined byte: the byte 0x81 then
    // stays 0xF781, and AppendEncoded finds it there and gives 0x81 back.
    half[i] = kPrivateCharacters + 0x80 + i;
    char* in = &byte;
    char* out = reinterpret_cast<char*>(&half[i]);
    size_t in_left = 1;
    size_t out_left = sizeof half[i];
    iconv(converter, &in, &in_left, &out, &out_left);
    iconv(converter, nullptr, nullptr, &out, &out_left);  // a letter may be waiting for an accent
  }
  return half;
}

constexpr bool IsHighSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xD800; }
constexpr bool IsLowSurrogate(char32_t unit) { return (unit & 0xFC00) == 0xDC00; }

}  // namespace

// Every text that a run stores is asked this, most of them short: the bytes after the last whole
// word are read as one more word, or two half words, that overlap what was read before.
bool IsAscii(std::string_view bytes) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  // The first argument only chooses the width of the load. Copying with memcpy allows any address,
  // aligned or not.
  const auto load = [&bytes]<class Word>(Word, size_t at) {
    Word word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return uint64_t{word};
  };
  const size_t size = bytes.size();
  uint64_t seen = 0;
  if (size >= sizeof(uint64_t)) {
    for (size_t at = 0; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
      seen |= load(uint64_t{}, at);
    }
    // For 13 bytes the loop reads bytes 0 to 7 and this reads 5 to 12. Reading some twice does no
    // harm, as the bits are only gathered.
    seen |= load(uint64_t{}, size - sizeof(uint64_t));
  } else if (size >= sizeof(uint32_t)) {
    seen = load(uint32_t{}, 0) | load(uint32_t{}, size - sizeof(uint32_t));
  } else {
    for (const char byte : bytes) seen |= static_cast<unsigned char>(byte);
  }
  return (seen & kHighBits) == 0;
}

bool IsUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return true;
  while (!bytes.empty()) {
    const size_t before = bytes.size();
    // In UTF-8 a character from 0x80 on takes at least two bytes, so one that took a single byte
    // was not encoded that way.
    if (PopCharacter(bytes) >= 0x80 && before - bytes.size() == 1) return false;
  }
  return true;
}

const CodePage& CodePage::Windows1252() {
  static const CodePage page([] {
    UpperHalf half;
    // Latin-1 gives each byte the character of the same number; the row then replaces the first
    // 32.
    for (size_t i = 0; i < half.size(); ++i) half[i] = 0x80 + i;
    std::ranges::copy(kWindows1252Row, half.begin());
    return half;
  }());
  return page;
}

const CodePage* CodePage::Find(int number) {
  if (number == 1252) return &Windows1252();
  if (std::ranges::count(kSingleBytePages, number) == 0) return nullptr;

  static std::mutex mutex;
  // Pages are never removed, and a map does not move its entries when it grows, so the pointers
  // handed out stay good while other threads load more pages.
  static std::map<int, CodePage> loaded;
  const std::scoped_lock lock(mutex);
  if (!loaded.contains(number)) {
    const std::optional<UpperHalf> half = LoadUpperHalf(number);
    // A failure is not remembered: the next call for this page tries again.
    if (!half) return nullptr;
    loaded.emplace(number, CodePage(*half));
  }
  return &loaded.at(number);
}

std::string CodePage::Decode(std::string_view bytes) const {
  std::string text;
  AppendDecoded(text, bytes);
  return text;
}

void CodePage::AppendDecoded(std::string& text, std::string_view bytes) const {
  if (IsAscii(bytes)) {
    text += bytes;
    return;
  }
  for (const unsigned char byte : bytes) {
    AppendCharacter(text, byte < 0x80 ? byte : upper_half_[byte - 0x80]);
  }
}

std::string CodePage::Encode(std::string_view text) const {
  std::string bytes;
  AppendEncoded(bytes, text);
  return bytes;
}

// Goes on after a character that the page lacks, with "?" in its place, so the bytes are whole
// even when the answer is false.
bool CodePage::AppendEncoded(std::string& bytes, std::string_view text) const {
  if (IsAscii(text)) {
    bytes += text;
    return true;
  }
  bool complete = true;
  while (!text.empty()) {
    const char32_t character = PopCharacter(text);
    if (character < 0x80) {
      bytes += static_cast<char>(character);
    } else if (const auto at = std::ranges::find(upper_half_, character); at != upper_half_.end()) {
      bytes += static_cast<char>(0x80 + (at - upper_half_.begin()));
    } else {
      bytes += '?';
      complete = false;
    }
  }
  return complete;
}

bool CodePage::CanEncode(std::string_view text) const {
  if (IsAscii(text)) return true;
  std::string bytes;
  return AppendEncoded(bytes, text);
}

// UTF-8 is tried first because it can be ruled out, while Windows-1252 gives every byte a
// character. A lone 0xE9 before a space is not UTF-8 and becomes "é".
std::string DecodeText(std::string_view bytes) {
  return IsUtf8(bytes) ? std::string(bytes) : CodePage::Windows1252().Decode(bytes);
}

std::string DecodeUtf16Le(std::string_view bytes) {
  const auto unit_at = [&](size_t offset) -> char32_t {
    // Past the end this gives 0, which is no surrogate, so a high surrogate that ends the text
    // counts as unpaired. An odd last byte is left out.
    return offset + 2 <= bytes.size() ? LoadLe<uint16_t>(bytes, offset) : 0;
  };
  std::string text;
  for (size_t offset = 0; offset + 2 <= bytes.size(); offset += 2) {
    char32_t character = unit_at(offset);
    if (IsHighSurrogate(character) && IsLowSurrogate(unit_at(offset + 2))) {
      offset += 2;
      // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10 | 0x200) =
      // 0x1F600. The offset has already moved to the second half, which the loop then steps over.
      character = 0x10000 + ((character & 0x3FF) << 10 | (unit_at(offset) & 0x3FF));
    } else if (IsHighSurrogate(character) || IsLowSurrogate(character)) {
      // Half a pair is no character, and is replaced by the standard replacement character.
      character = 0xFFFD;
    }
    AppendCharacter(text, character);
  }
  return text;
}

std::string EncodeUtf16Le(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    char32_t character = PopCharacter(text);
    if (character >= 0x10000) {
      // The reverse for 0x1F600: 0xF600 >> 10 is 0x3D, which makes 0xD83D. The low ten bits can be
      // taken from the character itself, since 0x10000 has none of them set.
      AppendLe<uint16_t>(bytes, 0xD800 | (character - 0x10000) >> 10);
      character = 0xDC00 | (character & 0x3FF);
    }
    AppendLe<uint16_t>(bytes, character);
  }
  return bytes;
}

}  // namespace qv
