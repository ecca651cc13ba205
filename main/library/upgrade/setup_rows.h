// What the upgrade steps change in the user's own rows: setups and the data dictionary.

#pragma once

#include "main/library/upgrade/upgrade.h"

namespace qv::upgrade {

// Fills the columns that came with the major upgrade, and leaves ODBC for text and worksheets.
void ConvertSetups(Upgrade& upgrade);
// Before the major upgrade, every export wrote into a destination that was there.
void KeepExportDestinations(Upgrade& upgrade);

// The size of a text file's field becomes its width in characters.
void ResizeTextFields(Upgrade& upgrade);
// Takes each text table's format from the TEXT.INI of its directory.
void ReadTextFormats(Upgrade& upgrade);

void ResetDictionaryOptions(Upgrade& upgrade);
bool HasUnsetDictionaryOptions(const Upgrade& upgrade);
void FillUnsetDictionaryOptions(Upgrade& upgrade);

}  // namespace qv::upgrade
