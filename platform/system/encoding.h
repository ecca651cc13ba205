// Between UTF-8 and the encodings of files and messages.

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char kEndOfFileMark = 0x1A;

bool IsAscii(std::string_view bytes);
bool IsUtf8(std::string_view bytes);

// A single-byte code page. Every byte decodes to a character that encodes to that byte again.
class CodePage {
 public:
  static const CodePage& Windows1252();
  // By its DOS or Windows number (437, 850, 1250, ...); null for one that is unknown here.
  static const CodePage* Find(int number);

  std::string Decode(std::string_view bytes) const;
  void AppendDecoded(std::string& text, std::string_view bytes) const;

  // A character that the page lacks becomes "?"; AppendEncoded then answers false.
  std::string Encode(std::string_view text) const;
  bool AppendEncoded(std::string& bytes, std::string_view text) const;
  bool CanEncode(std::string_view text) const;

 private:
  explicit CodePage(const std::array<char32_t, 128>& upper_half) : upper_half_(upper_half) {}

  std::array<char32_t, 128> upper_half_;
};

// The bytes themselves where they are valid UTF-8, else read as Windows-1252.
std::string DecodeText(std::string_view bytes);

std::string DecodeUtf16Le(std::string_view bytes);
std::string EncodeUtf16Le(std::string_view text);

}  // namespace qv
