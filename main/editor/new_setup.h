// The guided sequence that makes a setup, or adds a table to one: the direction, the tables, and
// their structure. Cancelling at any point leaves every setup as it was.

#pragma once

#include "main/library/rows.h"

namespace qv {

struct Editor;
class MappingWindow;

// The new setup is unsaved, and named SETUP1, SETUP2 and so on.
void SetupNew(Editor& editor);
void InsertTable(MappingWindow& window, Side side);

}  // namespace qv
