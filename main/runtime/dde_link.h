// The program as a DDE source: application QUORVL, topic RUNTIME. It is one while the object lives.

#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QObject>

#include "platform/forms/forms.h"
#include "platform/tasks/dde.h"

namespace qv {

class DdeLink {
 public:
  DdeLink(ui::Forms& forms, std::function<void(std::string_view command)> on_execute);

 private:
  DdeServer server_;
  std::unique_ptr<QObject> watch_;
};

}  // namespace qv
