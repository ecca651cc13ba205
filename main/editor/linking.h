// Linking fields and relating tables as the user asks for it, with its questions and refusals.
// main/library/links.h changes the rows.

#pragma once

#include <optional>

#include "main/library/rows.h"
#include "platform/forms/outline.h"

namespace qv {

class MappingWindow;

// The selected entry of one list, brought onto an entry of the same list or the other.
struct LinkGesture {
  Side from = Side::kSource;
  Side onto = Side::kDestination;
  std::optional<ui::Outline::Entry> target;  // none below the last entry
  bool relates = false;                      // the tables, rather than linking the entries
  bool silent = false;                       // two tables are linked without a question
};

void LinkIt(MappingWindow& window, const LinkGesture& gesture);
// Links the selected entries of the two lists.
void LinkSelection(MappingWindow& window);
// Removes the links that are selected in the grid.
void DeleteLink(MappingWindow& window);

}  // namespace qv
