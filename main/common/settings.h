// What the command text, the program INI and the library's parameters fix at start-up.

#pragma once

#include <string>
#include <string_view>

#include "platform/system/path.h"
#include "platform/system/text.h"

namespace qv {

inline constexpr std::string_view kProgramVersion = "1.50.40";

// What a host program may change.
struct AppSettings {
  bool RunNoCancel = false;
  bool RunClose = false;
  bool RunHide = false;
  std::string AppTitle;
  bool TitleEnabled = true;
  std::string MainTitle;
  std::string SubTitle;
  int TitleFontSize = 0;
  int SubTitleFontSize = 0;
  bool FontBold = true;
};

enum class Mode {
  kDesign,   // the editor
  kRuntime,  // the Transfer window alone
};

struct Settings {
  bool HasKeyword(std::string_view keyword) const { return Contains(gCommandLine, keyword); }
  bool IsRuntime() const { return gMode == Mode::kRuntime; }

  std::string gCommandLine;
  Mode gMode = Mode::kDesign;
  bool gTrapErrors = true;
  bool gVbxTest = false;

  std::string gVersion{kProgramVersion};
  std::string gAppName;
  std::string gSetupAlias = "Setup";  // the word for a setup in every text
  AppSettings gAppSettings;

  Path gAppPath;  // the home: INI files, logs, help
  Path gIniFile;
  Path gTemppath;
  std::string gDbLanguage;  // as a locale connect string

  std::string gHelpFile = "QUORVL.HLP";
  bool gHelpContextIds = true;
  bool g3DForms = true;
  bool gWindows95 = false;

  bool gDictionaryOn = false;
  std::string gDictDirections = "B";  // "I"mport, "E"xport or "B"oth

  std::string gApiDelimiter = "Î";     // character 206
  std::string gApiSurroundChar = "¤";  // character 164
  int gApiTimeout = -1;                // in milliseconds; -1 waits without limit
};

}  // namespace qv
