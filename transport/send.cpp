#include "transport/send.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/tasks/conversation.h"
#include "transport/message.h"
#include "transport/names.h"
#include "transport/shared_names.h"
#include "transport/start_program.h"

namespace qv {
namespace {

using std::chrono::milliseconds;

constexpr int kConnectionAttempts = 6;
constexpr milliseconds kLongestAttempt(1000);

uint32_t CheckMessageLength(uint32_t length, std::string_view destination) {
  const uint32_t limit = destination.starts_with(R"(\\*)") ? uint32_t{KXNET_MAX_BROADCAST_LENGTH}
                                                           : uint32_t{KXNET_MAX_LENGTH};
  return length == 0 || length > limit ? KXERR_BAD_LENGTH : 0;
}

uint32_t CheckSendBlock(const KXNETMSG& block) {
  if (const uint32_t code = VALIDATEDEST(block.destination)) return code;
  if (block.priority < KXNET_MIN_PRIORITY || block.priority > KXNET_MAX_PRIORITY) {
    return KXERR_BAD_PRIORITY;
  }
  return CheckMessageLength(block.length, block.destination);
}

uint32_t CheckWait(const NetInstance& instance, const KXNETMSG& block) {
  if (block.flags & SEND_ASYNC) return 0;
  if (instance.synchronous_send_waiting()) return KXERR_PENDING;
  return block.timeout < KXNET_NO_TIMEOUT ? KXERR_BAD_TIMEOUT : 0;
}

// The kernel makes the copy, since it can tell memory that is not readable without a fault.
std::optional<std::string> CopyData(const KXNETMSG& block) {
  if (!block.data) return std::nullopt;
  std::string copy(block.length, '\0');
  const iovec to = {copy.data(), copy.size()};
  const iovec from = {const_cast<void*>(block.data), copy.size()};
  const ssize_t copied = process_vm_readv(getpid(), &to, 1, &from, 1, 0);
  if (std::cmp_equal(copied, copy.size())) return copy;
  if (copied >= 0 || errno == EFAULT) return std::nullopt;
  return std::string(static_cast<const char*>(block.data), block.length);  // a sandbox forbids it
}

// Starts whatever has to run for the service to answer.
uint32_t PrepareDestination(const TaskDirectory& directory, SharedName service, uint32_t flags) {
  if (service.kind == kBridgeService.kind) return StartNetworkBridge(directory) ? 0 : KXERR_BRIDGE;
  if (!(flags & SEND_START_PROGRAM)) return 0;
  const auto is_open = [&] { return Conversation::CanConnect(directory, service); };
  return StartProgram(std::string(service.text), {}, is_open) ? 0 : KXERR_START_PROGRAM;
}

// Only a receiver that is thousands of messages behind makes an attempt take time.
Conversation ConnectToDestination(NetInstance& instance, SharedName service,
                                  const KXNETMSG& block) {
  const bool has_limit = !(block.flags & SEND_ASYNC) && block.timeout != KXNET_NO_TIMEOUT;
  const milliseconds patience =
      has_limit ? std::min(kLongestAttempt, milliseconds(block.timeout / kConnectionAttempts))
                : kLongestAttempt;
  for (int attempt = 1;; ++attempt) {
    try {
      return Conversation::Connect(instance.directory(), service,
                                   attempt == 1 ? milliseconds() : patience);
    } catch (const DdeError&) {
      if (attempt == kConnectionAttempts) throw;
      instance.loop().CollectPending();  // the receiver that is behind may be this very task
    }
  }
}

Message BuildMessageData(uint16_t mode, std::string_view sender, const KXNETMSG& block,
                         std::string data) {
  Message message = {.data = std::move(data)};
  KXNETHEADER& header = message.header;
  SetName(header.sender, sender);
  SetName(header.destination, block.destination);
  header.flags = block.flags | (mode == MODE_CLIENT ? MSG_FROM_CLIENT : 0);
  header.priority = block.priority;
  header.timeout = block.timeout;
  header.mode = mode;
  header.length = block.length;
  return message;
}

}  // namespace

uint32_t Send(NetInstance& instance, uint32_t senders_handle, KXNETMSG& block) {
  block.flags &= ~MSG_ANSWERED;
  if (const uint32_t code = CheckSendBlock(block)) return code;
  std::optional<std::string> data = CopyData(block);
  if (!data) return KXERR_BAD_POINTER;
  if (const uint32_t code = CheckWait(instance, block)) return code;
  const SocketRecord* sender = instance.FindSocketByHandle(senders_handle);
  if (!sender) return KXERR_NO_SOCKET;

  const auto [node, socket] = SplitDestination(block.destination);
  if (node == kBroadcastNode) {
    block.flags = (block.flags | MSG_BROADCAST | SEND_ASYNC) & ~SEND_START_PROGRAM;
  }
  const SharedName service =
      node.empty() ? SharedName{SharedName::Kind::kSocket, socket} : kBridgeService;
  if (const uint32_t code = PrepareDestination(instance.directory(), service, block.flags)) {
    return code;
  }

  const Message message = BuildMessageData(instance.mode, sender->name, block, std::move(*data));
  Conversation conversation = ConnectToDestination(instance, service, block);
  conversation.Send(message.ToPacket(service.text, block.destination));
  if (block.flags & SEND_ASYNC) return 0;
  const Moment deadline = DeadlineAfter(milliseconds(int32_t{block.timeout}));
  const Returned returned =
      instance.AwaitReply(std::move(conversation), deadline, sender->notify_target);
  if (returned.answered) block.flags |= MSG_ANSWERED;
  return returned.number;
}

}  // namespace qv
