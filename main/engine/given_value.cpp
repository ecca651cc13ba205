/*
 * Supplies a field value that comes from outside the tables: an argument on the command line, an
 * entry in the program INI, or the user's answer. HasGivenValue tells whether a field names such a
 * place, and FetchGivenValue picks one.
 */
#include "main/engine/given_value.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "main/common/ini.h"
#include "main/common/tag.h"
#include "main/engine/run_context.h"
#include "platform/system/text.h"

namespace qv {
namespace {

Value UserInput(Services& services, const std::string& prompt) {
  services.run_window.EnableCancel(false);
  const std::optional<std::string> answer = services.user.InputBox(prompt);
  // Restored before the answer is looked at, so an unanswered question leaves the button right
  // too.
  services.run_window.EnableCancel(!services.settings.gAppSettings.RunNoCancel);
  if (!answer) throw Unanswered(services.user);
  return *answer;
}

Value CommandLineParameter(Services& services, const std::string& keyword) {
  const std::string& command = services.settings.gCommandLine;
  if (ContainsNoCase(command, keyword + "(")) {
    return KeywordArg(command, keyword, "()", &services.user);
  }
  services.user.ShowMessage(fmt::format(
      "Command line parameter {} was expected but not found.  Field value will be set to null.",
      Upper(keyword)));
  return {};
}

}  // namespace

bool HasGivenValue(const FieldRow& field) {
  return !field.user_inputted.empty() || !field.ini_setting.empty() || !field.command_line.empty();
}

// The command line wins over the INI, and the INI over the question. Call it only when
// HasGivenValue holds; otherwise the user is asked with an empty prompt.
Value FetchGivenValue(Services& services, const FieldRow& field) {
  if (!field.command_line.empty()) return CommandLineParameter(services, field.command_line);
  if (field.ini_setting.empty()) return UserInput(services, field.user_inputted);
  return qvReadINI(services.user, services.settings.gAppPath / "QUORVL.INI", "[USER SETTINGS]",
                   field.ini_setting);
}

}  // namespace qv
