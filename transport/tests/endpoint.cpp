#include "transport/tests/endpoint.h"

#include <sys/eventfd.h>

#include <chrono>

#include "platform/tasks/descriptor.h"

namespace qv::test {
namespace {

uint32_t Note(void* context, uint32_t message, uintptr_t, void* parameter) {
  if (message != WM_KXNET_REQUEST) return 0;
  Endpoint& endpoint = *static_cast<Endpoint*>(context);
  const KXNETREQUEST& request = *static_cast<KXNETREQUEST*>(parameter);
  const std::string data(static_cast<const char*>(request.data), request.length);
  endpoint.received.push_back(std::string(request.sender) + ":" + data);
  return endpoint.handler ? endpoint.handler(data) : 0;
}

}  // namespace

Endpoint::Endpoint(const std::string& name) : window_(API(VNTRCREATEWINDOW)(Note, this)) {
  EXPECT_EQ(API(KXNETINITIALIZE)(&instance), 0);
  open_code = API(KXNETOPENSOCKET)(instance, name.c_str(), window_, &handle);
}

Endpoint::~Endpoint() {
  Close();
  API(VNTRDESTROYWINDOW)(window_);
}

uint32_t Endpoint::Send(const std::string& destination, const std::string& data,
                        SendOptions options) {
  KXNETMSG block = {.destination = destination.c_str(),
                    .flags = options.flags,
                    .priority = options.priority,
                    .timeout = options.timeout,
                    .length = static_cast<uint32_t>(data.size()),
                    .data = data.data()};
  const uint32_t result = API(KXNETSEND)(instance, handle, &block);
  answered = block.flags & MSG_ANSWERED;
  return result;
}

void Endpoint::Await(size_t count) {
  while (received.size() < count) ASSERT_GT(API(VNTRDISPATCH)(60000), 0);
}

std::unique_ptr<Forked> TransportTest::Peer(const std::string& name,
                                            const std::function<void(Endpoint&)>& body) {
  const Descriptor opened(eventfd(0, EFD_CLOEXEC));
  auto peer = std::make_unique<Forked>([&] {
    Endpoint endpoint(name);
    EXPECT_EQ(endpoint.open_code, 0);
    eventfd_write(opened.get(), 1);
    body(endpoint);
  });
  EXPECT_TRUE(opened.AwaitInput(DeadlineAfter(std::chrono::minutes(1))));
  return peer;
}

std::unique_ptr<Forked> TransportTest::Server(const std::string& name) {
  return Peer(name, [](Endpoint& server) {
    server.handler = [](const std::string& data) { return data.size(); };
    while (true) API(VNTRDISPATCH)(-1);
  });
}

}  // namespace qv::test
