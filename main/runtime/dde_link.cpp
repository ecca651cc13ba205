#include "main/runtime/dde_link.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/system/text.h"

namespace qv {
namespace {

// The one item reads as its own name. A client asks for it to learn that the program is there.
constexpr char kItem[] = "DDESOURCETEXT";

std::optional<std::string> ValueOf(const std::string& item) {
  if (!EqualsNoCase(item, kItem)) return std::nullopt;
  return kItem;
}

}  // namespace

DdeLink::DdeLink(ui::Forms& forms, std::function<void(std::string_view)> on_execute)
    : server_({.service = "QUORVL",
               .topic = "RUNTIME",
               .on_request = ValueOf,
               .on_execute = std::move(on_execute)}),
      watch_(
          forms.Watch(server_.descriptor(), "Form_LinkExecute", [this] { server_.Dispatch(); })) {}

}  // namespace qv
