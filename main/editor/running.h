// From the editor to the Transfer window. The editor only chooses the setup; that window runs it.

#pragma once

namespace qv {

struct Editor;
class MappingWindow;

// Shows the Transfer window with every setup in its list.
void ChooseSetupToRun(Editor& editor);
// Shows it with this setup chosen, if it has something to transfer.
void RunFromEditor(MappingWindow& window);

// Starts the setup that is chosen in the Transfer window; without one, does one of the above.
void RunFromToolbar(Editor& editor);
void StopRun(Editor& editor);

}  // namespace qv
