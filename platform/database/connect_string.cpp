/*
 * Takes connect strings apart and masks the passwords in them. ValueSize finds where a value ends,
 * with regard to braces, and both walks rely on it: ForEachItem, which drives ConnectItems and
 * MaskPasswords, and the loop in ConnectParts. The walks pass around views of the caller's text,
 * so that text must outlive them. Braced and Unbraced convert a single value.
 */
#include "platform/database/connect_string.h"

#include <algorithm>

#include "platform/system/text.h"

namespace qv::db {
namespace {

// The length of the value that the text begins with.
size_t ValueSize(std::string_view text) {
  // In "{a}}b;c};X=1" the search skips the "}}" at 2, stops at the "}" at 7 and finds the ";" at
  // 8, so the value is 8 long. A brace that is never closed leaves `end` at npos, and the value
  // takes the rest of the text.
  size_t end = 0;
  if (TrimLeft(text).starts_with('{')) {
    while ((end = text.find('}', end)) != std::string_view::npos &&
           text.substr(end).starts_with("}}")) {
      end += 2;
    }
  }
  return std::min(text.find(';', end), text.size());
}

// Calls `visit` with the text up to and including each "=", the key in it, and the value. Answers
// what follows the last value.
template <class Visit>
std::string_view ForEachItem(std::string_view connect, const Visit& visit) {
  for (size_t equals; (equals = connect.find('=')) != std::string_view::npos;) {
    const std::string_view before = connect.substr(0, equals);
    const std::string_view rest = connect.substr(equals + 1);
    const std::string_view value = rest.substr(0, ValueSize(rest));
    visit(connect.substr(0, equals + 1), Trim(before.substr(before.rfind(';') + 1)), value);
    connect = rest.substr(value.size());
  }
  return connect;
}

}  // namespace

std::vector<ConnectItem> ConnectItems(std::string_view connect) {
  std::vector<ConnectItem> items;
  ForEachItem(connect, [&](std::string_view, std::string_view key, std::string_view value) {
    items.push_back({std::string(key), std::string(Trim(value))});
  });
  return items;
}

std::vector<std::string_view> ConnectParts(std::string_view connect) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t equals = connect.find('=');
    // A ";" ahead of the next "=" ends a part that has no value, such as the prefix in
    // "ODBC;DSN=a".
    const size_t end = equals < connect.find(';')
                           ? equals + 1 + ValueSize(connect.substr(equals + 1))
                           : std::min(connect.find(';'), connect.size());
    parts.push_back(connect.substr(0, end));
    // A trailing ";" yields an empty last part, and an empty connect string yields one empty part.
    if (end >= connect.size()) return parts;
    connect = connect.substr(end + 1);
  }
}

std::string Braced(std::string_view text) {
  if (text.find_first_of(";{}") == std::string_view::npos) return std::string(text);
  // "a;b}" becomes "{a;b}}}", which Unbraced turns back.
  return "{" + ReplaceAll(text, "}", "}}") + "}";
}

std::string Unbraced(std::string_view value) {
  if (!value.starts_with('{') || !value.ends_with('}')) return std::string(value);
  return ReplaceAll(value.substr(1, value.size() - 2), "}}", "}");
}

bool IsPasswordKey(std::string_view key) {
  return MatchesWildcard(key, "*PWD") || MatchesWildcard(key, "*PASSWORD");
}

std::string MaskPasswords(std::string_view connect) {
  std::string masked;
  const std::string_view rest = ForEachItem(
      connect, [&](std::string_view lead, std::string_view key, std::string_view value) {
        masked.append(lead).append(IsPasswordKey(key) ? "***" : value);
      });
  return masked.append(rest);
}

}  // namespace qv::db
