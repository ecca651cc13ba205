/*
 * Finds the message for an engine error number, and unpacks the inner number that a reserved error
 * carries in its text. InnerEngineError takes the text of the new error from EngineErrorText,
 * which looks at the specific messages first, then at the reserved ranges, and gives an empty text
 * for other numbers.
 */
#include "main/common/engine_errors.h"

#include <string>

#include "platform/database/errors.h"
#include "platform/system/number.h"

namespace qv {
namespace {

constexpr std::string_view kNoMessage = "There is no message for this error.";

constexpr struct {
  int number;
  std::string_view text;
} kTexts[] = {
    {1010, "Invalid database ID."},
    {1016, "Can't have more than 10 fields in an index."},
    {1062, "Can't create database; Invalid locale."},
    {1209,
     "The Jet database engine has encountered a problem in your database.  To correct the problem, "
     "you must repair and compact the database."},
    {1308, "Can't define field or index in a table that contains data."},
    {1309, "Can't modify table structure.  Another user has the table  open."},
    {1802, "Can't open system database (typically SYSTEM.MDA)."},
    {3071, "Query is too complex."},
    {5015, "External table isn't in the expected format."},
    {5213, "Btrieve: Can't find file FIELD.DDF."},
    {8178, "This Recordset is not updatable."},
    {8180, "Table  is read only."},
    {8182, "Record in table is locked by another user."},
    {8188, "Unrecognized database format."},
    {8273, kNoMessage},
    {20000, "Can't open this database for update."},
    {30002, "Name not found in this collection."},
    {32020, "Can't import table or query.  No records found, or all records contain errors."},
};

// The engine's other numbers, for which it has no message of its own.
constexpr struct {
  // Both ends belong to the range, so a single number is written twice.
  int first, last;
} kReserved[] = {
    {1029, 1030}, {1034, 1034}, {1046, 1046}, {1051, 1051}, {1066, 1066},  {1068, 1068},
    {1315, 1316}, {1402, 1403}, {1406, 1406}, {1513, 1513}, {1519, 1519},  {1523, 1523},
    {1910, 1911}, {2030, 2034}, {3028, 3028}, {3031, 3031}, {3059, 3060},  {3063, 3064},
    {3066, 3066}, {3069, 3073}, {3077, 3077}, {3520, 3520}, {3530, 3532},  {3535, 3535},
    {3550, 3556}, {3560, 3561}, {3601, 3606}, {3700, 3700}, {3704, 3704},  {3708, 3708},
    {5016, 5017}, {5020, 5020}, {5029, 5030}, {5112, 5112}, {5210, 5214},  {8056, 8056},
    {8172, 8172}, {8175, 8197}, {8220, 8235}, {8260, 8274}, {30001, 30021}};

}  // namespace

std::string_view EngineErrorText(int number) {
  // This search must come before the ranges, because some numbers are in both: 5213 has its own
  // text but also lies in 5210 to 5214, which would give it kNoMessage.
  for (const auto& entry : kTexts) {
    if (entry.number == number) return entry.text;
  }
  for (const auto& [first, last] : kReserved) {
    if (number >= first && number <= last) return kNoMessage;
  }
  return "";
}

Error InnerEngineError(const Error& error) {
  const std::string_view text = error.what();
  const size_t opening = text.find("(-");
  if (error.number() != db::kReservedError || opening == text.npos) return error;
  // Skipping the two characters "(-" leaves the digits: "(-3071)" gives 3071, and so the error
  // -3071 with "Query is too complex." A result of zero or less keeps the original error, while an
  // unlisted positive number still replaces it, with an empty text.
  const int inner = IntVal(text.substr(opening + 2));
  return inner > 0 ? Error(-inner, std::string(EngineErrorText(inner))) : error;
}

}  // namespace qv
