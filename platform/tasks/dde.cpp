#include "platform/tasks/dde.h"

#include <utility>

#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv {
namespace {

void Serve(const DdeSource& source, Transaction& transaction) {
  auto& [conversation, packet] = transaction;
  if (!EqualsNoCase(packet.topic, source.topic)) return conversation.Answer(Packet::Kind::kRefuse);

  if (packet.kind == Packet::Kind::kExecute && source.on_execute) {
    conversation.Answer(Packet::Kind::kAcknowledge);
    return source.on_execute(packet.data);
  }
  std::optional<std::string> value;
  if (packet.kind == Packet::Kind::kRequest && source.on_request) {
    value = source.on_request(packet.item);
  }
  conversation.Answer(value ? Packet::Kind::kAcknowledge : Packet::Kind::kRefuse,
                      value.value_or(""));
}

}  // namespace

DdeServer::DdeServer(DdeSource source)
    : source_(std::make_shared<DdeSource>(std::move(source))),
      switchboard_(loop_, std::bind_front(&DdeServer::Take, this)),
      service_(
          switchboard_.Serve(TaskDirectory(), {SharedName::Kind::kService, source_->service})) {
  if (!service_) throw Error(kFileExists, "The DDE service " + source_->service + " is taken.");
}

void DdeServer::Take(Transaction transaction) {
  const auto held = std::make_shared<Transaction>(std::move(transaction));
  loop_.Post([source = source_, held] { Serve(*source, *held); }, held->packet.sent);
}

DdeClient::DdeClient(std::string service, std::string topic, std::chrono::milliseconds timeout)
    : service_(std::move(service)), topic_(std::move(topic)), timeout_(timeout) {}

std::string DdeClient::Request(const std::string& item) const {
  return Transact({.kind = Packet::Kind::kRequest, .topic = topic_, .item = item},
                  DdeFailure::kDataTimeout);
}

void DdeClient::Execute(const std::string& command) const {
  Transact({.kind = Packet::Kind::kExecute, .topic = topic_, .data = command},
           DdeFailure::kExecuteTimeout);
}

std::string DdeClient::Transact(const Packet& packet, DdeFailure on_timeout) const {
  Conversation conversation =
      Conversation::Connect(directory_, {SharedName::Kind::kService, service_}, timeout_);
  conversation.Send(packet);
  const std::optional<Packet> answer = conversation.Receive(DeadlineAfter(timeout_));
  if (!answer) throw DdeError(conversation.ended() ? DdeFailure::kServerDied : on_timeout);
  if (answer->kind != Packet::Kind::kAcknowledge) throw DdeError(DdeFailure::kNotProcessed);
  return answer->data;
}

}  // namespace qv
