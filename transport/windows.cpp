#include "transport/windows.h"

namespace qv {
namespace {

constexpr uintptr_t kLargestHandle = UINT16_MAX;

}  // namespace

uint16_t Windows::Create(VNTRWNDPROC procedure, void* context) {
  if (windows_.size() == kLargestHandle) return 0;
  do {
    ++last_handle_;
  } while (last_handle_ == 0 || windows_.contains(last_handle_));
  windows_[last_handle_] = {procedure, context};
  return last_handle_;
}

std::optional<uint32_t> Windows::Send(uintptr_t window, uint32_t message, uintptr_t word,
                                      void* parameter) const {
  const auto found = windows_.find(window);
  if (found == windows_.end()) return std::nullopt;
  return found->second.procedure(found->second.context, message, word, parameter);
}

uint32_t Windows::Notify(uintptr_t target, KXNETREQUEST request) const {
  if (target > kLargestHandle) return reinterpret_cast<KXNETNOTIFY>(target)(&request);
  return Send(target, WM_KXNET_REQUEST, 0, &request).value_or(KXERR_POST);
}

}  // namespace qv
