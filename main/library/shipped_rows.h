// The rows that a new library starts with.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "main/library/rows.h"
#include "platform/database/table_kinds.h"

namespace qv {

// The types of every worksheet driver are listed under this one name.
inline constexpr std::string_view kWorksheetTypes = "WORKSHEETS";

// The name under which a new library lists the data types of a kind.
std::string DataTypesName(const db::TableKind& kind);

// Type conversions that the upgrade steps give, as the column datatypeconversion holds them. A new
// library's come with its driver rows from the table kinds.
inline constexpr char kTextConversion[] =
    "[1=7] [2=7] [3=7] [4] [5=7] [6=7] [7] [8] [10] [11=0] [12=10]";
inline constexpr char kWorksheetConversion[] =
    "[1=7] [2=7] [3=7] [4=7] [5=7] [6=7] [7] [8] [10] [11=0] [12=0]";
inline constexpr char kParadox4Conversion[] =
    "[1=3] [2=3] [3] [4=7] [5=7] [6=7] [7] [8] [10] [11] [12]";

// A worksheet driver's row as the upgrade steps add it.
DriverRow WorksheetDriver(std::string name, std::string connect, std::string extension,
                          std::string mask);

// One for each table kind, in its order.
std::vector<DriverRow> ShippedDrivers();
std::vector<DataTypeRow> ShippedDataTypes();

std::vector<FunctionRow> ShippedFunctions();
std::vector<StateRow> ShippedStates();
std::vector<WordRow> ShippedPrefixes();
std::vector<WordRow> ShippedSuffixes();
std::vector<WordRow> ShippedLastNamePrefixes();

}  // namespace qv
