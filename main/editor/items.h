// Inserting, changing, deleting and browsing the tables and fields of a Field Mapping window, and
// the dialogs for its setup as a whole. Each brings the window up to date afterwards.

#pragma once

#include "main/library/rows.h"

namespace qv {

class MappingWindow;

enum class ItemKind { kAsSelected, kTable, kField };

// These work on the selected entry of one list.
void NewItem(MappingWindow& window, Side side, ItemKind kind);
void ModifyItem(MappingWindow& window, Side side, ItemKind kind);
void DeleteItem(MappingWindow& window, Side side);
void BrowseItem(MappingWindow& window, Side side);

void SetupConfiguration(MappingWindow& window);
void SetupRelationships(MappingWindow& window);
void SetupReplacements(MappingWindow& window);

}  // namespace qv
