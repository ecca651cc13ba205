// The program as a whole. It owns all state, and is the way in and the way out.

#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "main/app/desktop_user.h"
#include "main/app/launch.h"
#include "main/common/services.h"
#include "main/dialogs/desk.h"
#include "main/engine/run.h"
#include "main/hostapi/host_link.h"
#include "main/library/library.h"
#include "main/runtime/runtime.h"
#include "main/tables/opening/open_tables.h"
#include "platform/forms/forms.h"
#include "platform/tasks/single_instance.h"

namespace qv {

class Program {
 public:
  explicit Program(Launch launch);

  // Starts up and carries out the command text. Afterwards the message loop drives the program.
  void Main();

  // See User.
  void EndProgram();
  [[noreturn]] void AbandonProgram();

  Desk& desk() { return desk_; }
  Runtime& runtime() { return runtime_; }
  OpenTables& tables() { return tables_; }
  Library& library() { return library_; }

 private:
  void RequireDaemon();
  void ReadCommandText();
  void YieldToFirstCopy();
  void ComeToFront();
  void EndWhereNobodyCanGoOn();

  [[noreturn]] void ShutDown(bool succeeded);
  [[noreturn]] void Exit(bool succeeded);

  const Launch launch_;
  std::optional<SingleInstance> instance_;
  std::unique_ptr<QObject> instance_watch_;

  ui::Forms forms_{launch_.has_display};
  DesktopUser user_{*this};
  Runtime runtime_{desk_, tables_, run_};
  HostLink host_{desk_, tables_, runtime_, launch_.system_directory};
  Services services_{user_, runtime_, host_};
  Library library_{services_};
  OpenTables tables_{library_};
  Run run_{tables_};
  Desk desk_{services_, forms_};

  bool configured_ = false;  // the library is open and the INI file may be written
  bool started_ = false;
  bool ending_ = false;
};

}  // namespace qv
