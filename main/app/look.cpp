#include "main/app/look.h"

#include <string_view>

#include "main/common/ini.h"
#include "platform/system/text.h"

namespace qv {
namespace {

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
