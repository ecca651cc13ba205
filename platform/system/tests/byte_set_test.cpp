#include "platform/system/byte_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qv {
namespace {

// What the search must answer, one byte at a time.
bool AnyOf(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != text.npos;
}

// Each length up to three words, with the byte at every place of the text, and the bytes that a
// comparison of words could take for one another: a neighbour, the same low bits, a high byte.
TEST(ByteSet, FindsWhatAByteByByteSearchFinds) {
  const std::string_view sets[] = {
      "", "\n", "\r\n", ",\"\r\n", std::string_view("\0,", 2), "\x80\xFF", "abcdef"};
  const std::string_view fillers[] = {"a",    " ", "\x7F", "\x81", std::string_view("\0", 1),
                                      "\x0B", "+"};
  for (const std::string_view bytes : sets) {
    const ByteSet set(bytes);
    for (const std::string_view filler : fillers) {
      for (size_t size = 0; size <= 24; ++size) {
        std::string text;
        for (size_t i = 0; i < size; ++i) text += filler;
        ASSERT_EQ(set.AnyIn(text), AnyOf(text, bytes)) << testing::PrintToString(text);
        for (const char member : bytes) {
          for (size_t at = 0; at < size; ++at) {
            std::string marked = text;
            marked[at] = member;
            ASSERT_TRUE(set.AnyIn(marked)) << testing::PrintToString(marked);
          }
        }
      }
    }
  }
}

TEST(ByteSet, AgreesOverManyGeneratedTexts) {
  std::mt19937 random(22);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<size_t> length(0, 40);
  const std::string sets[] = {",\"\r\n", "\t\r\n", std::string("\r\n\0", 3), "\r"};
  for (const std::string& bytes : sets) {
    const ByteSet set(bytes);
    for (int i = 0; i < 20000; ++i) {
      std::string text(length(random), ' ');
      // Few bytes, so that most texts hold none of the set's and both answers come up.
      for (char& c : text) c = static_cast<char>(byte(random) % 64 == 0 ? byte(random) : 'x');
      ASSERT_EQ(set.AnyIn(text), AnyOf(text, bytes)) << testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace qv
