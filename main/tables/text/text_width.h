// How many characters a field takes in a text file. The description in TEXT.INI, the reader and
// the writer all take this one width, so that a file is read as it was written and described.

#pragma once

#include <string_view>

#include "main/tables/table/table_description.h"

namespace qv {

// A field row's size is a database's: a date's bytes, or none for a memo. Never below 1.
int TextWidth(const FieldHeaderEntry& field, std::string_view date_format);

// Gives each field its width in the file, and then its place in a line.
FieldHeader LayOutText(FieldHeader header, const TableDescription& table);

}  // namespace qv
