#include "platform/tasks/message_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <array>
#include <cerrno>
#include <map>
#include <utility>

#include "platform/system/error.h"

namespace qv {
namespace {

constexpr int kEventsPerRound = 64;
constexpr int kMostRounds = 128;

}  // namespace

struct MessageLoop::State {
  void Add(int descriptor) {
    epoll_event event = {.events = EPOLLIN, .data = {.fd = descriptor}};
    if (epoll_ctl(epoll.get(), EPOLL_CTL_ADD, descriptor, &event) != 0) {
      throw SystemError(errno, "message loop");
    }
  }

  std::function<void()> TakePosted() {
    std::function<void()> message = std::move(posted.extract(posted.begin()).mapped());
    eventfd_t count;
    if (posted.empty()) eventfd_read(any_posted.get(), &count);
    return message;
  }

  Descriptor epoll = Descriptor::Checked(epoll_create1(EPOLL_CLOEXEC), "message loop");
  Descriptor any_posted =
      Descriptor::Checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "message loop");
  std::map<int, std::function<void()>> watches;
  std::multimap<Moment, std::function<void()>> posted;
};

MessageLoop::Watch::Watch(MessageLoop& loop, int descriptor, std::function<void()> on_input)
    : state_(loop.state_), descriptor_(descriptor) {
  state_->Add(descriptor);
  state_->watches[descriptor] = std::move(on_input);
}

MessageLoop::Watch::~Watch() {
  epoll_ctl(state_->epoll.get(), EPOLL_CTL_DEL, descriptor_, nullptr);
  state_->watches.erase(descriptor_);
}

MessageLoop::MessageLoop() : state_(std::make_shared<State>()) {
  state_->Add(state_->any_posted.get());
}

MessageLoop::~MessageLoop() { Close(); }

int MessageLoop::descriptor() const { return state_->epoll.get(); }

void MessageLoop::Post(std::function<void()> message, Moment sent) {
  if (state_->posted.empty()) eventfd_write(state_->any_posted.get(), 1);
  state_->posted.emplace(sent, std::move(message));
}

bool MessageLoop::Collect(Moment deadline) {
  std::array<epoll_event, kEventsPerRound> events;
  const int count =
      epoll_wait(descriptor(), events.data(), kEventsPerRound, MillisecondsUntil(deadline));
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const auto watch = state_->watches.find(events[i].data.fd);
    if (watch == state_->watches.end()) continue;
    const std::function<void()> on_input = watch->second;  // it may end its own watch
    on_input();
    any = true;
  }
  return any;
}

void MessageLoop::CollectPending() {
  for (int round = 0; round < kMostRounds; ++round) {
    if (!Collect(kAtOnce)) return;
  }
}

int MessageLoop::RunPosted(const std::function<bool(Moment)>& is_due) {
  const std::shared_ptr<State> state = state_;  // a message may destroy the loop
  const int at_hand = static_cast<int>(state->posted.size());
  int ran = 0;
  for (; ran < at_hand && !state->posted.empty(); ++ran) {
    if (is_due && !is_due(state->posted.begin()->first)) break;
    state->TakePosted()();
  }
  return ran;
}

void MessageLoop::Dispatch(Moment deadline) {
  Collect(deadline);
  RunPosted();
}

void MessageLoop::Close() {
  state_->epoll.Close();
  state_->any_posted.Close();
  state_->posted.clear();
}

}  // namespace qv
