// A few bytes that texts are searched for, such as a file's delimiter and line ends.

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv {

// Most texts that a transfer writes hold none of the bytes, and each must still be looked at whole,
// once for every value. Up to four different bytes are looked for sixteen bytes of the text at a
// time, with one comparison for each byte of the set; a set of more, or of none, looks at each
// byte.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view bytes) {
    size_t count = 0;
    for (const unsigned char byte : bytes) {
      if (members_[byte]) continue;
      members_[byte] = true;
      for (size_t i = count; i < kCompared; ++i) {
        std::fill_n(&repeats_[kBlock * i], kBlock, static_cast<char>(byte));
      }
      ++count;
    }
    bytewise_ = count == 0 || count > kCompared;
  }

  constexpr bool Contains(unsigned char byte) const { return members_[byte]; }

  // Inlined wherever it is called, for a short text takes fewer instructions than a call.
  [[gnu::always_inline]] bool AnyIn(std::string_view text) const {
    if (bytewise_) return AnyByteIn(text);
    const char* bytes = text.data();
    size_t size = text.size();
    for (; size > 16; bytes += 16, size -= 16) {
      if (InBlock(Load<Block>(bytes))) return true;
    }
    return size > 0 && InBlock(LastBlock(bytes, size));
  }

 private:
  using Block = uint8_t __attribute__((vector_size(16)));
  using Found = int8_t __attribute__((vector_size(16)));  // -1 for each byte that compared equal
  using Halves = uint64_t __attribute__((vector_size(16)));
  using Quarters = uint32_t __attribute__((vector_size(16)));
  static constexpr size_t kCompared = 4;
  static constexpr size_t kBlock = 16;

  template <class Word>
  static Word Load(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }

  // The last 1 to 16 bytes, in loads that may overlap, repeated to fill the block: each byte in it
  // is one of the text's, which is all that a search asks.
  static Block LastBlock(const char* bytes, size_t size) {
    if (size == 16) return Load<Block>(bytes);
    if (size >= 8) {
      return std::bit_cast<Block>(Halves{Load<uint64_t>(bytes), Load<uint64_t>(bytes + size - 8)});
    }
    if (size >= 4) {
      const uint32_t first = Load<uint32_t>(bytes);
      const uint32_t last = Load<uint32_t>(bytes + size - 4);
      return std::bit_cast<Block>(Quarters{first, last, first, last});
    }
    Block block = Block{} + static_cast<uint8_t>(bytes[0]);
    block[1] = static_cast<uint8_t>(bytes[size / 2]);
    block[2] = static_cast<uint8_t>(bytes[size - 1]);
    return block;
  }

  // Written out for the four members, since a loop over them would not be unrolled.
  bool InBlock(Block block) const {
    static_assert(kCompared == 4);
    const Found found =
        (block == Repeat(0)) | (block == Repeat(1)) | (block == Repeat(2)) | (block == Repeat(3));
    const auto halves = std::bit_cast<Halves>(found);
    return (halves[0] | halves[1]) != 0;
  }
  Block Repeat(size_t member) const { return Load<Block>(&repeats_[kBlock * member]); }

  bool AnyByteIn(std::string_view text) const {
    for (const unsigned char byte : text) {
      if (members_[byte]) return true;
    }
    return false;
  }

  std::array<bool, 256> members_{};
  // Sixteen times each member; the comparisons beyond the members repeat the last, which finds
  // nothing that it would not.
  std::array<char, kBlock * kCompared> repeats_{};
  bool bytewise_ = true;
};

}  // namespace qv
