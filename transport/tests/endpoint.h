// The transport as the tests use it: the built library, and a socket that notes what it receives.

#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tasks/shared_library.h"
#include "tests/support/forked.h"
#include "tests/support/places.h"
#include "tests/support/private_runtime.h"
#include "transport/vntrapi.h"

namespace qv::test {

// The library is not linked, because it must not load before there is a private runtime directory.
#define API(name) ::qv::SharedLibrary(::qv::test::BinDir(), "VNTRAPI").Find<decltype(name)>(#name)

struct SendOptions {
  uint32_t flags = 0;
  uint16_t priority = KXNET_MIN_PRIORITY;
  int32_t timeout = 60000;
};

class Endpoint {
 public:
  explicit Endpoint(const std::string& name);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  uint32_t Send(const std::string& destination, const std::string& data, SendOptions options = {});
  uint32_t Receive() { return API(KXNETRECEIVE)(instance, handle); }
  void Close(bool terminate = false) { API(KXNETCLOSESOCKET)(instance, handle, terminate); }
  void SetMode(uint16_t mode) { API(KXNETSETMODE)(instance, mode); }
  // Dispatches until so many messages have come in all.
  void Await(size_t count);

  uint32_t instance = 0;
  uint32_t handle = 0;
  uint32_t open_code = 0;
  bool answered = false;              // the last send's result was the receiver's reply
  std::vector<std::string> received;  // each as "sender:data"
  std::function<uint32_t(const std::string& data)> handler;

 private:
  uint16_t window_;
};

class TransportTest : public testing::Test {
 protected:
  // Another process that has the socket open by now, and runs the body with it.
  std::unique_ptr<Forked> Peer(const std::string& name, const std::function<void(Endpoint&)>& body);
  // One that answers each message with its length, until it is killed.
  std::unique_ptr<Forked> Server(const std::string& name);

  PrivateRuntime runtime_;
};

}  // namespace qv::test
