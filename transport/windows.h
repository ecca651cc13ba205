// The hidden windows of a task, and calling a notify target of either kind.

#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "transport/vntrapi.h"

namespace qv {

class Windows {
 public:
  // 0 when every handle is in use.
  uint16_t Create(VNTRWNDPROC procedure, void* context);
  void Destroy(uint16_t window) { windows_.erase(window); }

  // Nothing when there is no such window.
  std::optional<uint32_t> Send(uintptr_t window, uint32_t message, uintptr_t word = 0,
                               void* parameter = nullptr) const;

  // The target's reply.
  uint32_t Notify(uintptr_t target, KXNETREQUEST request) const;

 private:
  struct Window {
    VNTRWNDPROC procedure;
    void* context;
  };

  std::map<uintptr_t, Window> windows_;
  uint16_t last_handle_ = 0;
};

}  // namespace qv
