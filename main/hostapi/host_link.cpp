#include "main/hostapi/host_link.h"

#include <chrono>

#include "main/hostapi/protocol.h"
#include "main/hostapi/qvhost.h"
#include "platform/system/encoding.h"

namespace qv {

HostLink::HostLink(Desk& desk, OpenTables& tables, Runtime& runtime, const Path& system_directory)
    : desk_(desk),
      runtime_(runtime),
      commands_(desk, tables, session_, runtime),
      controls_({.serve_windows = [this] { desk_.user.Yield(); },
                 .show_error_box =
                     [this](std::string_view text) {
                       desk_.user.ShowMessage(std::string(text), Icon::kExclamation, "Error");
                     },
                 .directory = system_directory.text()}) {
  look_for_leisure_.setInterval(std::chrono::milliseconds(10));
  look_for_leisure_.callOnTimeout(
      [this] { desk_.forms.Handle("ReceiveMessage", [this] { StartPostponedRun(); }); });
}

HostLink::~HostLink() = default;

void HostLink::OpenSockets() {
  // The server comes last, because the last control sets the mode of both.
  Socket2.emplace(controls_, SocketControl::Kind::kClient, "qvSocket2");
  Socket1.emplace(controls_, SocketControl::Kind::kServer, QV_SOCKET);

  Socket1->OnReceiveMessage([this](const std::string& Orig, const std::string& Msg) {
    if (const auto reply = commands_.ReceiveMessage(Orig, Msg)) {
      try {
        if (Socket1) Socket1->Send(Orig, *reply, SocketControl::Delivery::kAsynchronous);
      } catch (const Error&) {
        // A sender that has gone has no use for its reply.
      }
    }
    if (!session_.postponed_runs.empty()) look_for_leisure_.start();
    return 0;
  });
  watch_ = desk_.forms.Watch(Socket1->descriptor(), "ReceiveMessage", [this] {
    if (Socket1) Socket1->Dispatch();
  });
}

void HostLink::StartPostponedRun() {
  if (session_.postponed_runs.empty()) return look_for_leisure_.stop();
  if (session_.starting || runtime_.IsBusy() || !desk_.services.run.gCurrentEvent.empty()) return;
  const std::string command = std::move(session_.postponed_runs.front());
  session_.postponed_runs.pop_front();
  runtime_.ProcessCommandline(command);
}

void HostLink::CloseSockets() {
  look_for_leisure_.stop();
  session_.gApiHost.clear();
  watch_.reset();
  Socket1.reset();
  Socket2.reset();
}

void HostLink::RegisterOwnSocket() {
  const Settings& settings = desk_.settings;
  const std::string connect =
      "S" + settings.gApiDelimiter + Quoted(settings, std::to_string(QV_CONNECT));
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): OpenSockets has just opened it
  SocketControl& client = *Socket2;
  client.Set("Timeout", 20000);
  client.Send(QV_SOCKET, CodePage::Windows1252().Encode(connect));
}

bool HostLink::CheckModuleVersion() {
  desk_.user.Yield();
  if (!HasHost() || desk_.settings.gVbxTest || session_.module_version == QV_MODULE_VERSION) {
    return true;
  }
  desk_.user.ShowMessage(
      "QVEVENTS.BAS version number is incorrect for this version of QUORVL.EXE.  You must update "
      "the QVEVENTS.BAS file to version " QV_MODULE_VERSION,
      Icon::kExclamation, "Error");
  return false;
}

void HostLink::AwaitRegistration() {
  const auto registered = [this] { return HasHost(); };
  if (Await(2, registered)) return;
  if (!desk_.settings.IsRuntime()) desk_.user.SetStatusLine("Waiting for DDE response...");
  Await(8, registered);
}

bool HostLink::Await(int seconds, const std::function<bool()>& done) {
  if (done()) return true;
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(std::chrono::seconds(seconds));
  desk_.forms.ServeUntil([&] { return done() || !limit.isActive(); });
  return done();
}

}  // namespace qv
