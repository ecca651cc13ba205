// Dynamic data exchange between programs: a server offers the items of a topic and takes commands.
// Services, topics and items are named without regard to case.

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/tasks/conversation.h"
#include "platform/tasks/message_loop.h"
#include "platform/tasks/switchboard.h"
#include "platform/tasks/task_directory.h"

namespace qv {

// What a server offers. Both callbacks may dispatch in turn, and may destroy the server.
struct DdeSource {
  std::string service;
  std::string topic;
  // The value of an item, or nothing when there is no such item.
  std::function<std::optional<std::string>(const std::string& item)> on_request;
  // The client has its acknowledgement by now, so the command may end the program.
  std::function<void(const std::string& command)> on_execute;
};

class DdeServer {
 public:
  // Throws when the service cannot be offered; kFileExists when somebody offers it already.
  explicit DdeServer(DdeSource source);

  // Readable while there is something to dispatch.
  int descriptor() const { return loop_.descriptor(); }
  // Serves what has arrived, without waiting.
  void Dispatch() { loop_.Dispatch(); }

 private:
  void Take(Transaction transaction);

  std::shared_ptr<const DdeSource> source_;
  MessageLoop loop_;
  Switchboard switchboard_;
  std::unique_ptr<Switchboard::Service> service_;
};

// Each call is a conversation of its own and blocks until it is answered. Failures are DdeError.
class DdeClient {
 public:
  DdeClient(std::string service, std::string topic,
            std::chrono::milliseconds timeout = std::chrono::seconds(60));

  std::string Request(const std::string& item) const;
  void Execute(const std::string& command) const;

 private:
  std::string Transact(const Packet& packet, DdeFailure on_timeout) const;

  TaskDirectory directory_;
  std::string service_;
  std::string topic_;
  std::chrono::milliseconds timeout_;
};

}  // namespace qv
