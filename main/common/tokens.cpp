/*
 * Splits delimited text one item at a time and holds small helpers that remove, count, replace and
 * unquote text. The scan keeps only a view of what is left, and each call cuts one item off its
 * front.
 */
#include "main/common/tokens.h"

#include "main/common/tag.h"
#include "platform/system/encoding.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {

std::optional<std::string_view> ItemScan::GetItem() { return GetItem2(""); }

std::optional<std::string_view> ItemScan::GetItem2(std::string_view quote) {
  // No rest means the end, while an empty rest is still one item. An empty text therefore gives
  // one empty item before the scan ends.
  if (!rest_) return std::nullopt;
  // A blank that is the delimiter separates an empty item; it does not lead the next.
  const std::string_view text = first_ || delimiter_ == " " ? *rest_ : TrimLeft(*rest_);
  first_ = false;

  const bool quoted = !quote.empty() && text.starts_with(quote);
  // The quote counts only at the very start of the item. If no second one follows, the item is
  // split at the first delimiter and keeps its quote.
  const size_t closing = quoted ? text.find(quote, quote.size()) : text.npos;
  const size_t end =
      delimiter_.empty() ? text.npos : text.find(delimiter_, closing == text.npos ? 0 : closing);
  // The rest comes back only if a delimiter was found. "a," leaves an empty rest, hence a last
  // empty item; "a" leaves none.
  rest_.reset();
  if (end != text.npos) rest_ = text.substr(end + delimiter_.size());

  const std::string_view item = text.substr(0, end);
  // With a comma as delimiter, "\"a,b\",c" gives a,b without quotes, but in "\"a\"b,c" text
  // follows the closing quote, so the first item keeps its quotes.
  if (closing == text.npos || !item.ends_with(quote)) return item;
  return item.substr(quote.size(), item.size() - 2 * quote.size());
}

std::string RemoveStr(std::string_view text, std::string_view find) {
  std::string unwanted(find);
  if (ContainsNoCase(find, "CHR(")) {
    const char code = static_cast<char>(IntVal(KeywordArg(find, "CHR")));
    // The number is a Windows-1252 code and is decoded, so that it is compared in the encoding of
    // the text.
    unwanted = CodePage::Windows1252().Decode({&code, 1});
  }
  // What closes up around a removed text is removed in its turn.
  std::string kept;
  for (const char c : TrimRight(text)) {
    kept += c;
    // Testing the end of the result after each character lets one pass do it: removing "ab" from
    // "aabbc" first leaves "a", then the next "b" completes another "ab", and "c" remains. An
    // empty search text removes nothing.
    if (kept.ends_with(unwanted)) kept.resize(kept.size() - unwanted.size());
  }
  // A removal can bare blanks that were not trailing before, as in "a ;" without ";".
  kept.resize(TrimRight(kept).size());
  return kept;
}

size_t SubstrCount(std::string_view text, std::string_view part) {
  size_t count = 0;
  // Matches don't overlap: "aaa" holds "aa" once. An empty part counts as zero; without that test
  // it would be found at position 0 forever.
  for (size_t at; !part.empty() && (at = text.find(part)) != text.npos; ++count) {
    text.remove_prefix(at + part.size());
  }
  return count;
}

std::string qvReplaceStr(std::string_view text, std::string_view find, std::string_view replacement,
                         bool case_sensitive) {
  return case_sensitive ? ReplaceAll(text, find, replacement)
                        : ReplaceAllNoCase(text, find, replacement);
}

std::string_view Unbracketed(std::string_view name) {
  return name.starts_with('[') && name.ends_with(']') ? name.substr(1, name.size() - 2) : name;
}

std::string LiteralText(std::string_view literal) {
  // The length test keeps a lone quote from passing as both the opening and the closing one. Text
  // that is not enclosed loses every double quote.
  if (literal.size() < 2 || !literal.starts_with('"') || !literal.ends_with('"')) {
    return ReplaceAll(literal, "\"", "");
  }
  return ReplaceAll(literal.substr(1, literal.size() - 2), "\"\"", "\"");
}

}  // namespace qv
