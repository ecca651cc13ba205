#include "main/common/tokens.h"

#include "main/common/tag.h"
#include "platform/system/encoding.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {

std::vector<std::string_view> ListItems(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> items;
  while (true) {
    const size_t end = delimiter.empty() ? text.npos : text.find(delimiter);
    items.push_back(text.substr(0, end));
    if (end == text.npos) return items;
    text.remove_prefix(end + delimiter.size());
    // A blank that is the delimiter separates an empty item; it does not lead the next.
    if (delimiter != " ") text = TrimLeft(text);
  }
}

std::string RemoveStr(std::string_view text, std::string_view find) {
  std::string unwanted(find);
  if (ContainsNoCase(find, "CHR(")) {
    const char code = static_cast<char>(IntVal(KeywordArg(find, "CHR")));
    unwanted = CodePage::Windows1252().Decode({&code, 1});
  }
  // What closes up around a removed text is removed in its turn.
  std::string kept;
  for (const char c : TrimRight(text)) {
    kept += c;
    if (kept.ends_with(unwanted)) kept.resize(kept.size() - unwanted.size());
  }
  kept.resize(TrimRight(kept).size());
  return kept;
}

size_t SubstrCount(std::string_view text, std::string_view part) {
  size_t count = 0;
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
  if (literal.size() < 2 || !literal.starts_with('"') || !literal.ends_with('"')) {
    return ReplaceAll(literal, "\"", "");
  }
  return ReplaceAll(literal.substr(1, literal.size() - 2), "\"\"", "\"");
}

}  // namespace qv
