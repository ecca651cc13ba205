#include "main/dialogs/program_icon.h"

#include "platform/forms/icons.h"
#include "platform/system/file.h"

namespace qv {

QIcon ProgramIcon() {
  return ui::SvgIcon(R"(
    <rect x="1" y="1" width="30" height="30" rx="6" fill="#2f6db5"/>
    <rect x="5" y="5" width="12" height="11" rx="1" fill="#fff"/>
    <rect x="15" y="16.5" width="12" height="11" rx="1" fill="#fff"/>
    <path d="M7 8h8M7 10.5h8M7 13h8M17 19.5h8M17 22h8M17 24.5h8" stroke="#2f6db5"/>
    <path d="M7.5 18v4h4.5m-2-2.5 2.5 2.5-2.5 2.5" fill="none" stroke="#f2c86b" stroke-width="1.8"
          stroke-linecap="round" stroke-linejoin="round"/>)",
                     32);
}

std::optional<Path> IconFile(const Path& named, const Path& program_directory) {
  if (named.empty()) return std::nullopt;
  for (const Path& file : {named, program_directory / named.FileName()}) {
    if (IsFile(file)) return Locate(file);
  }
  return std::nullopt;
}

}  // namespace qv
