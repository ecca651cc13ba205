// Between values and the bytes of a DBF record. The content of memos lies elsewhere.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/database/drivers/xbase/dbf_layout.h"
#include "platform/system/encoding.h"
#include "platform/system/value.h"

namespace qv::db::xbase {

// A blank field is null. Bytes that are no value of the field's type throw kInvalidFileFormat.
void DecodeValue(const DbfField& field, const CodePage& code_page, std::string_view record,
                 Value& value);

// The field's bytes for a value of its type. A number is rounded to the field's decimals, and one
// that is then too wide throws kOverflow. A date has no time of day.
void EncodeValue(const DbfField& field, const CodePage& code_page, const Value& value,
                 std::string& bytes);

// The block at which a memo field's content begins; 0 when it has none.
uint32_t MemoBlock(const DbfField& field, std::string_view record);

}  // namespace qv::db::xbase
