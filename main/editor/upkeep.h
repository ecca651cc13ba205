// The commands of the File menu that keep a setup, the library and the user's tables in order.

#pragma once

namespace qv {

struct Editor;
class MappingWindow;

// Brings the setup's fields into line with its tables as they are now.
void VerifyActiveSetup(MappingWindow& window);

// These three close the windows within the main window. The first two ask before they do.
void CompactLibrary(Editor& editor);
void OfferRepair(Editor& editor);
// The program `datamgr` of the home, unless it is running already.
void StartDataManager(Editor& editor);

}  // namespace qv
