// Connect strings: a driver's prefix, and KEY=value items, separated by ";".

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::db {

struct ConnectItem {
  std::string key;
  std::string value;  // as it was written, with its braces
};

// The items that have a value. Within braces a ";" belongs to the value, and "}}" is a brace.
std::vector<ConnectItem> ConnectItems(std::string_view connect);

// The connect string cut at each ";" that is outside braces: the driver's prefix and every item,
// each as it was written. Views into `connect`.
std::vector<std::string_view> ConnectParts(std::string_view connect);

// To and from a value as a connect string holds it.
std::string Braced(std::string_view text);
std::string Unbraced(std::string_view value);

bool IsPasswordKey(std::string_view key);

// The connect string as it may be shown or logged: with the value of PWD= masked.
std::string MaskPasswords(std::string_view connect);

}  // namespace qv::db
