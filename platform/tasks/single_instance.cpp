#include "platform/tasks/single_instance.h"

#include <utility>

#include "platform/tasks/conversation.h"

namespace qv {
namespace {

constexpr char kActivate[] = "ACTIVATE";

}  // namespace

SingleInstance::SingleInstance(std::string program)
    : program_(std::move(program)),
      switchboard_(loop_, std::bind_front(&SingleInstance::PostActivation, this)),
      service_(switchboard_.Serve(directory_, {SharedName::Kind::kTask, program_})) {}

void SingleInstance::ActivateFirst() const {
  try {
    Conversation::Connect(directory_, {SharedName::Kind::kTask, program_})
        .Send({.topic = kActivate});
  } catch (const DdeError&) {
    // It has just ended, or is just starting and about to come to the front by itself.
  }
}

void SingleInstance::PostActivation(const Transaction& call) {
  if (call.packet.topic != kActivate) return;
  loop_.Post([this] {
    if (on_activate) on_activate();
  });
}

}  // namespace qv
