// Worksheets for tests: written from rows of values, read back as such, or put together by hand.

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/value.h"
#include "platform/worksheets/conversion.h"

namespace qv::test {

using Row = std::vector<Value>;
using Rows = std::vector<Row>;

inline constexpr wks::FileType kAllFileTypes[] = {
    wks::FileType::kExcel,   wks::FileType::kLotus,    wks::FileType::kLotus3,
    wks::FileType::kQuattro, wks::FileType::kSymphony,
};

Value Date(std::string_view text);

wks::Output OpenSheet(wks::FileType type, const std::string& file,
                      const std::vector<wks::Variable>& variables);
void WriteSheet(wks::FileType type, const std::string& file,
                const std::vector<wks::Variable>& variables, const Rows& rows);

// The variables' names, then the records.
Rows ReadTable(wks::Input& input);
Rows ReadTable(const std::string& file);

// A record from its fields: a number is a byte, and a text is its bytes.
struct Field {
  // NOLINTBEGIN(google-explicit-constructor)
  Field(int byte) : bytes(1, static_cast<char>(byte)) {}
  Field(double number);
  Field(const char* text) : bytes(text) {}
  Field(std::string text) : bytes(std::move(text)) {}
  // NOLINTEND(google-explicit-constructor)

  std::string bytes;
};
std::string Word(int number);
std::string Rec(int type, std::initializer_list<Field> fields = {});

}  // namespace qv::test
