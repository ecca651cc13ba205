/*
 * Builds the message and the yes/no question on the single virtual Ask.
 */
#include "main/common/user.h"

#include <utility>

namespace qv {

void User::ShowMessage(std::string text, Icon icon, std::string title) {
  // The header's default title covers only callers that omit it; this covers an empty one.
  Ask({.text = std::move(text),
       .icon = icon,
       .title = title.empty() ? "Notice" : std::move(title)});
}

bool User::Confirm(std::string text, std::string title, Icon icon) {
  // Any answer but Yes counts as refusal.
  return Ask({.text = std::move(text),
              .icon = icon,
              .title = std::move(title),
              .buttons = Buttons::kYesNo}) == Answer::kYes;
}

}  // namespace qv
