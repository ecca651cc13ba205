// What the upgrade steps change in the shipped rows: drivers, data types and functions.

#pragma once

#include <string_view>

#include "main/library/upgrade/upgrade.h"

namespace qv::upgrade {

// How text files were reached before the program read them itself.
inline constexpr std::string_view kOdbcTextConnect = "ODBC;DSN=QV TEXT FILES;FIL=TEXT;";

// Renames drivers, in either direction, to suit the generation that the program INI names.
void SwitchDriverGeneration(Upgrade& upgrade);
void ResizeBtrieveLong(Upgrade& upgrade);

void AddTextMemoAndDate(Upgrade& upgrade);
// From here on the user types the size of a text file's number or date.
void FreeTextSizes(Upgrade& upgrade);
bool ReadsTextThroughOdbc(const Upgrade& upgrade);
void ReadTextDirectly(Upgrade& upgrade);
bool HasShortTextMask(const Upgrade& upgrade);
void SetTextMask(Upgrade& upgrade, std::string_view mask);

bool HasExcel4Driver(const Upgrade& upgrade);
void RenameExcel4Driver(Upgrade& upgrade);
void AddWorksheetDrivers(Upgrade& upgrade);
void WidenQuattroMask(Upgrade& upgrade);

// Before each number kept its own width in dBASE and FoxPro files, every number became a Double
// there. A driver whose conversion is still that shipped text gets today's, and the sizes of
// Numeric that go with it; a conversion that the user changed stays.
bool ConvertsXbaseNumbersToDouble(const Upgrade& upgrade);
void KeepXbaseNumberWidths(Upgrade& upgrade);

bool HasExampleFunction(const Upgrade& upgrade);
void DeleteExampleFunction(Upgrade& upgrade);

}  // namespace qv::upgrade
