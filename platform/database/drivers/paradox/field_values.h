// Between values and the bytes of a Paradox field. Null is all zeros, and the bytes of any two
// values compare as the values do.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/database/drivers/paradox/table_header.h"
#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/system/value.h"

namespace qv::db::paradox {

// Not for the large fields. Bytes that are no value of the type throw kInvalidFileFormat.
void DecodeValue(const Field& field, const CodePage& code_page, std::string_view bytes,
                 Value& value);

// Throws for the few values of its type that a field cannot hold.
void CheckStorable(const Field& field, const Value& value);

// For the types of versions 3 and 4, but the large ones. A date has no time of day.
std::string EncodeValue(const Field& field, const CodePage& code_page, const Value& value);

// The high byte comes first, with its sign bit turned over.
template <class Integer>
void AppendSortable(std::string& bytes, std::type_identity_t<Integer> number) {
  AppendLe<Integer>(bytes, static_cast<Integer>(SwapBytes(number) ^ 0x80));
}

}  // namespace qv::db::paradox
