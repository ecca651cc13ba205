// The start-up sequence. A step that fails goes to the error window; one that is given up there, or
// that finds the program cannot go on, ends the program as a failure.

#pragma once

#include <functional>
#include <initializer_list>

#include "main/app/launch.h"
#include "main/dialogs/desk.h"
#include "main/hostapi/host_link.h"
#include "main/runtime/runtime.h"
#include "main/tables/opening/open_tables.h"
#include "platform/database/engine.h"

namespace qv {

class StartUp {
 public:
  StartUp(Desk& desk, OpenTables& tables, Runtime& runtime, HostLink& host, const Launch& launch)
      : desk_(desk),
        tables_(tables),
        library_(tables.library()),
        settings_(desk.settings),
        runtime_(runtime),
        host_(host),
        launch_(launch) {}

  // Reads the settings and opens the library. Until that has succeeded no file is changed.
  void Configure();
  // Everything else that comes before the command text is carried out.
  void qvMain();
  // And what comes after it.
  void ShowFirstWindow();

 private:
  using Step = std::function<void()>;

  // The stage is shown with the number of an error.
  void Stage(int stage, std::initializer_list<Step> steps);
  // False for an error that is not about the login.
  bool ExplainRefusedLogin(const Error& error);

  void ReadSwitches();
  void ShowLoadMessage();
  void LogIn();
  void MoveDirectories();
  void ShowMainWindow();
  void UpgradeLibrary();
  void ReadTitles();
  void CopyDictionary();
  void CopySetups();
  // Removes a one-shot request of the INI file once what it did to the library is on the disk, so
  // that a power cut between the two leaves the request to be carried out again, never lost.
  void StrikeOut(std::string_view key);
  void SetIcon();
  void OpenSockets();
  void GreetHost();
  void NameApplication();
  void ShowTransferWindow();
  void ShowTitle();

  Desk& desk_;
  OpenTables& tables_;
  Library& library_;  // the tables' own
  Settings& settings_;
  Runtime& runtime_;
  HostLink& host_;
  const Launch& launch_;
  db::Login login_;
};

}  // namespace qv
