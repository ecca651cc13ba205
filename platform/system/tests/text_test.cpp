/*
 * Pins down the UTF-8 text functions and the encoding conversions, mostly by literal inputs and
 * the exact result of each. Where ASCII may be handled a word at a time, loops run through sizes
 * and positions instead, since a mistake there shows only at certain offsets. Escapes such as \xE9
 * put bytes into a string that are not valid UTF-8 where they stand.
 */
#include "platform/system/text.h"

#include <gmock/gmock.h>

#include <string>
#include <string_view>

#include "platform/system/encoding.h"

namespace qv {
namespace {

using testing::ElementsAre;

// ß has no single capital character, so it stays as it is, while ÿ (U+00FF) has its capital
// outside Latin-1, at U+0178.
TEST(Text, ChangesCaseInEveryAlphabetAndKeepsStrayBytes) {
  EXPECT_EQ(Upper("müller straße ÿ 5µm жук \xE9"), "MÜLLER STRAßE Ÿ 5µM ЖУК \xE9");
  EXPECT_EQ(Lower("ÉCOLE [@] ЖУК"), "école [@] жук");
}

// The case of ASCII is changed eight bytes at a time, so every byte is put at every position of
// texts of up to three words, and a character beyond ASCII in turn at each of those positions.
TEST(Text, ChangesTheCaseOfEachByteWhereverItStands) {
  const auto upper = [](std::string text) {
    for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    return text;
  };
  const auto lower = [](std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
    return text;
  };
  // At 25 bytes, three whole words leave one byte over, so the last word has to start at 17 and
  // overlap.
  for (size_t size = 0; size <= 25; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 0x80; ++byte) {
        std::string text;
        // The filler mixes letters with the four characters just outside the letter ranges: @ and
        // [ around A to Z, ` and { around a to z.
        for (size_t i = 0; i < size; ++i) text += "mZ@[`{aA"[i % 8];
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(Upper(text), upper(text)) << size << " " << at << " " << byte;
        ASSERT_EQ(Lower(text), lower(text)) << size << " " << at << " " << byte;
      }
      const std::string before = std::string(at, 'b') + "z";
      const std::string after = std::string(size - at, 'Y') + "a";
      EXPECT_EQ(Upper(before + "é" + after), upper(before) + "É" + upper(after)) << size << at;
      EXPECT_EQ(Lower(before + "É" + after), lower(before) + "é" + lower(after)) << size << at;
    }
  }
}

TEST(Text, ComparesWithoutRegardToCase) {
  // The final ς and the inner σ share the capital Σ, so both must fold to one character.
  EXPECT_TRUE(EqualsNoCase("οδός", "ΟΔΌΣ"));
  EXPECT_FALSE(EqualsNoCase("\xE8", "\xE9"));
  EXPECT_LT(CompareNoCase("apple", "Banana"), 0);
  EXPECT_LT(CompareNoCase("a", "AB"), 0);
  EXPECT_GT(CompareNoCase("AB", "a"), 0);
  EXPECT_TRUE(ContainsNoCase("Crème brûlée", "BRÛLÉE"));
  EXPECT_FALSE(ContainsNoCase("ab", "abc"));
}

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(Length("a€😀\xFF"), 4);
  EXPECT_EQ(Left("añob", 2), "añ");
  EXPECT_EQ(Right("añob", 3), "ñob");
  EXPECT_EQ(Mid("añob", 1, 2), "ño");
  EXPECT_EQ(Mid("añob", 9), "");
}

TEST(Text, SplitsAndReplaces) {
  // An empty text has no items at all, yet a separator at either end of a text yields an empty
  // item there.
  EXPECT_THAT(Split("", ","), ElementsAre());
  EXPECT_THAT(Split(", a, ", ", "), ElementsAre("", "a", ""));
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAllNoCase("Été été!", "ÉTÉ", "é"), "é é!");
}

// In "aabab" against "*ab" the first "ab" is followed by more text, so the star must grow until it
// covers "aab".
TEST(Text, MatchesWildcards) {
  const struct {
    const char *text, *pattern;
    bool matches;
  } cases[] = {{"", "*", true},
               {"", "?", false},
               {"Orders.DBF", "*.dbf", true},
               {"a.dbf.x", "*.dbf", false},
               {"año", "A?O", true},
               {"aabab", "*ab", true},
               {"abc", "a*c*", true},
               {"abc", "ab", false}};
  for (const auto& [text, pattern, matches] : cases) {
    EXPECT_EQ(MatchesWildcard(text, pattern), matches) << text << " against " << pattern;
  }
}

TEST(Encoding, TellsUtf8FromWindows1252) {
  // In turn: a lead byte without its tail, an overlong zero, the surrogate U+D800, a value of
  // 0x110000, and a character cut short.
  for (const char* bytes :
       {"caf\xE9", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(IsUtf8(bytes)) << bytes;
  }
  EXPECT_EQ(DecodeText("caf\xE9 \x80\x9F"), "café €Ÿ");
  // U+FFFD written as valid UTF-8 must not be taken for a sign of failed decoding.
  EXPECT_EQ(DecodeText("café \uFFFD"), "café \uFFFD");
}

// The scan reads words, which may overlap; a byte above 127 in any place of a text of any length
// must be seen.
TEST(Encoding, FindsABytePast127WhereverItStands) {
  for (size_t size = 0; size <= 40; ++size) {
    const std::string ascii(size, 'a');
    EXPECT_TRUE(IsAscii(ascii)) << size;
    for (size_t at = 0; at < size; ++at) {
      for (const char high : {'\x80', '\xff'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_FALSE(IsAscii(text)) << size << " " << at;
        // Beyond the view's end, a high byte is none of its own.
        EXPECT_TRUE(IsAscii(std::string_view(text).substr(0, at))) << size << " " << at;
      }
    }
  }
}

TEST(Encoding, EveryByteOfACodePageSurvivesTheRoundTrip) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  for (const int number : {437, 850, 852, 866, 874, 1250, 1251, 1252, 1255, 10000}) {
    const CodePage* page = CodePage::Find(number);
    ASSERT_NE(page, nullptr) << number;
    // Some of these pages leave bytes unassigned, and even those have to come back unchanged.
    EXPECT_EQ(page->Encode(page->Decode(bytes)), bytes) << number;
  }
  EXPECT_EQ(CodePage::Find(437)->Decode("\x81"), "ü");
  EXPECT_EQ(CodePage::Find(932), nullptr);
}

TEST(Encoding, ReportsACharacterThatThePageLacks) {
  std::string bytes;
  // The result is false, but the text is still written, with ? in place of the missing character.
  EXPECT_FALSE(CodePage::Windows1252().AppendEncoded(bytes, "éж"));
  EXPECT_EQ(bytes, "\xE9?");
}

TEST(Encoding, Utf16HasSurrogatePairs) {
  // The length is given because the bytes contain zeros. U+1F600 less 0x10000 is 0xF600, which
  // splits into D83D and DE00, low byte first.
  const std::string bytes("\xE9\0\x3D\xD8\0\xDE", 6);
  EXPECT_EQ(EncodeUtf16Le("é😀"), bytes);
  EXPECT_EQ(DecodeUtf16Le(bytes), "é😀");
  // Five bytes leave a high surrogate and half of its partner, which together become one U+FFFD.
  EXPECT_EQ(DecodeUtf16Le(bytes.substr(0, 5)), "é\uFFFD");
}

}  // namespace
}  // namespace qv
