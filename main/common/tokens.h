// Taking delimited texts apart.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A scan over the items of a text, which must outlive it. Every item but the first loses its
// leading blanks; a text that ends with the delimiter has an empty last item.
class ItemScan {
 public:
  ItemScan(std::string_view text, std::string_view delimiter)
      : rest_(text), delimiter_(delimiter) {}

  // None once the items are used up.
  std::optional<std::string_view> GetItem();
  // The same, but a delimiter within quotes does not split, and the quotes are removed.
  std::optional<std::string_view> GetItem2(std::string_view quote);

 private:
  std::optional<std::string_view> rest_;
  std::string_view delimiter_;
  bool first_ = true;
};

// Without trailing blanks and without any `find`, which may be written CHR(n).
std::string RemoveStr(std::string_view text, std::string_view find);
size_t SubstrCount(std::string_view text, std::string_view part);
std::string qvReplaceStr(std::string_view text, std::string_view find, std::string_view replacement,
                         bool case_sensitive);
// "[name]" gives "name"; anything else stays.
std::string_view Unbracketed(std::string_view name);
// A literal without the double quotes around it. Two in a row within it stand for one.
std::string LiteralText(std::string_view literal);

}  // namespace qv
