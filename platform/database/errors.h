// The numbers of the database engine's errors. See platform/system/error.h for those of values.

#pragma once

#include <string_view>

#include "platform/system/error.h"

namespace qv::db {

struct TableDef;

inline constexpr int kReservedError = 3000;  // its text holds an inner number: "(-8182)"
inline constexpr int kInvalidArgument = 3001;
inline constexpr int kTableExists = 3010;
inline constexpr int kTableNotFound = 3011;
inline constexpr int kIndexNotFound = 3015;
inline constexpr int kRecordTooWide = 3016;
inline constexpr int kNoCurrentIndex = 3019;
inline constexpr int kNoEditInProgress = 3020;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kDuplicateKey = 3022;
inline constexpr int kDatabaseNotFound = 3024;
inline constexpr int kReadOnly = 3027;
inline constexpr int kLoginRefused = 3029;
inline constexpr int kNoTransaction = 3034;
inline constexpr int kDiskError = 3043;
inline constexpr int kInvalidPath = 3044;
inline constexpr int kLockedByOther = 3046;
inline constexpr int kCorrupted = 3049;
inline constexpr int kCannotOpen = 3051;
inline constexpr int kNullKey = 3058;
inline constexpr int kSyntaxError = 3075;
inline constexpr int kInvalidName = 3125;
inline constexpr int kOdbcFailed = 3146;
inline constexpr int kFieldTooSmall = 3163;
inline constexpr int kRecordDeleted = 3167;
inline constexpr int kDriverNotInstalled = 3170;
inline constexpr int kLockedHere = 3188;
inline constexpr int kDataChanged = 3197;
inline constexpr int kDatabaseExists = 3204;
inline constexpr int kInvalidOperation = 3219;
inline constexpr int kRecordLocked = 3260;
inline constexpr int kNoFields = 3264;
inline constexpr int kNameNotFound = 3265;
inline constexpr int kUnexpectedFormat = 3274;
inline constexpr int kTableInUse = 3281;
inline constexpr int kRequiredField = 3314;  // null in a field that is in no index
inline constexpr int kRuleViolated = 3317;

// The failures that every driver has.
Error TableNotFound(std::string_view table);
Error TableInUse(std::string_view table);
Error IndexNotFound(std::string_view table, std::string_view index);
Error NoCurrentIndex(std::string_view table);
Error ReadOnly(std::string_view name);
Error DuplicateKey(std::string_view table);
Error NullKey(std::string_view table);
Error RequiredField(std::string_view table, std::string_view field);
// Engines refuse a null alike in any field that must have a value, and name the field. The null is
// a key's only when that field is in an index; otherwise it is a required field's.
Error NullRefused(const TableDef& def, const Error& refusal);
Error RecordDeleted();
Error Corrupted(std::string_view file);

}  // namespace qv::db
