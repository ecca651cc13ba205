#include "main/app/look.h"

#include <string_view>

#include "main/common/ini.h"
#include "platform/system/text.h"

namespace qv {
namespace {

// Only a note for whoever reads the file: nothing of ours reads it back, so a write that fails
// changes nothing, and is no reason to stop a start or an end.
void Note3DLook(const Settings& settings, std::string_view in_use) {
  if (settings.g3DForms) WriteINI("Defaults", "ctl3dInitialized", in_use, settings.gIniFile);
}

}  // namespace

void ReadLook(Settings& settings) {
  const auto read = [&](std::string_view key) {
    return ReadINI("defaults", key, settings.gIniFile);
  };
  settings.gWindows95 = read("Windows95") == "ON";
  settings.g3DForms = settings.gWindows95 || !EqualsNoCase(read("3DForms"), "OFF");
  settings.gAppSettings.FontBold = !settings.gWindows95 && !EqualsNoCase(read("FONTBOLD"), "FALSE");
}

void Ctl3dInit(const Settings& settings) { Note3DLook(settings, "TRUE"); }

void Ctl3dExit(const Settings& settings) { Note3DLook(settings, "FALSE"); }

}  // namespace qv
