// The program's end of the line to a host: its two sockets, and the events that go out through
// them.

#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QTimer>

#include "main/common/host_events.h"
#include "main/dialogs/desk.h"
#include "main/hostapi/command_processor.h"
#include "main/hostapi/host_session.h"
#include "platform/controlhost/control_host.h"
#include "platform/controlhost/socket_control.h"
#include "platform/system/value.h"

namespace qv {

struct HostEvent;

// Neither the desk nor the runtime is touched before OpenSockets, or while no host has registered.
class HostLink : public HostEvents {
 public:
  HostLink(Desk& desk, OpenTables& tables, Runtime& runtime, const Path& system_directory);
  ~HostLink() override;

  // From here on the host's messages are received, whenever the message loop is served.
  void OpenSockets();
  void CloseSockets();
  // The developer's self-test: the program registers its own client socket as the host.
  void RegisterOwnSocket();
  // False after telling the user that the host was written for another version.
  bool CheckModuleVersion();

  // Runs that a host has asked for during start-up wait for this.
  void StartUpIsOver() { session_.starting = false; }

  bool HasHost() const override { return !session_.gApiHost.empty(); }
  std::string LostHost() const override { return session_.lost; }

  bool EventApp_start() override;
  bool EventEndProgram() override;
  HostErrorAnswer EventErrortrap(std::string_view label, int number, std::string_view text,
                                 int stage) override;
  bool EventFormLoad(ui::Form& form) override;

  bool EventNewTransferSetup(const SetupIdentity& setup, const NewSetupTable& source,
                             const NewSetupTable& destination) override;
  bool EventOpenTransferSetup(const SetupIdentity& setup) override;
  bool EventActivateTransferSetup(const SetupIdentity& setup) override;
  bool EventSaveTransferSetup(const SetupIdentity& setup) override;
  bool EventCloseTransferSetup(const SetupIdentity& setup) override;
  bool EventDisplaySetupName(SetupList list, const SetupIdentity& setup) override;
  bool EventDisplayDictTable(DictTableDisplay& display) override;
  bool EventDisplayExtFunction(std::string_view setup_id, std::string_view function,
                               std::string_view expression, std::string_view aliases) override;
  FunctionVerdict EventValidateExtFunction(std::string_view function) override;
  bool EventBrowseTable(std::string_view setup_id, std::string_view table_alias, bool dictionary,
                        std::string& rights) override;

  bool EventTransferStart(const TransferIdentity& transfer) override;
  bool EventTransferInit(const TransferIdentity& transfer) override;
  RowAnswer EventTransferRow() override;
  bool EventEvalFunction(const FunctionCall& call, const Value& current) override;
  int EventInvalidData(const InvalidData& data, const Value& value) override;
  bool EventTransferDataRequest(const DataRequest& request) override;
  bool EventTransferEnd(const SetupIdentity& setup, bool cancelled, int64_t records) override;

 private:
  class Reply;

  // Without a host nothing is sent, and the reply is 0.
  Reply Send(const HostEvent& event, std::initializer_list<Value> arguments);
  Reply SendAbout(const HostEvent& event, const SetupIdentity& setup);
  void StartPostponedRun();
  void AwaitRegistration();
  // Serves the message loop until `done`; false when the seconds have passed first.
  bool Await(int seconds, const std::function<bool()>& done);

  Desk& desk_;
  Runtime& runtime_;
  HostSession session_;
  CommandProcessor commands_;
  ControlHost controls_;
  std::optional<SocketControl> Socket2;  // the client, for the self-test
  std::optional<SocketControl> Socket1;  // the server
  // Open whenever there is a host, as CloseSockets forgets the host first.
  SocketControl& server() {
    return *Socket1;  // NOLINT(bugprone-unchecked-optional-access): see above
  }
  std::unique_ptr<QObject> watch_;
  QTimer look_for_leisure_;
};

}  // namespace qv
