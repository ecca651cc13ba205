// Cut, Copy and Paste. What is pasted is a calculated field that repeats the source field that was
// copied, so that one field can feed several.

#pragma once

#include "main/library/rows.h"

namespace qv {

class MappingWindow;

// These two do nothing while their menu items are disabled.
void EditCut(MappingWindow& window);
void EditCopy(MappingWindow& window);

void EditPaste(MappingWindow& window);
// Adds the copy and selects it.
void PasteField(MappingWindow& window, const FieldRow& source_field);

}  // namespace qv
