// No exception of ours crosses the C interface. The body of every export runs inside one of these,
// which turn whatever it throws into the export's answer for a failure.

#pragma once

#include <cstdint>
#include <exception>
#include <new>

#include "platform/tasks/conversation.h"
#include "transport/message.h"
#include "transport/vntrapi.h"

namespace qv {

// For the exports that answer a code: a DDE failure and a lack of memory have codes of their own.
template <class Body>
uint32_t CodeOf(uint32_t on_failure, const Body& body) noexcept {
  try {
    return body();
  } catch (const DdeError& error) {
    return MapError(error.failure());
  } catch (const std::bad_alloc&) {
    return KXERR_MEMORY;
  } catch (...) {
    return on_failure;
  }
}

// For the exports that answer something else, such as a count or a handle, or nothing.
template <class Result, class Body>
Result Guarded(Result on_failure, const Body& body) noexcept {
  try {
    return body();
  } catch (...) {
    return on_failure;
  }
}

template <class Body>
void Guarded(const Body& body) noexcept {
  try {
    body();
  } catch (...) {
    // The export has no way to say it; what it could not do stays undone.
  }
}

}  // namespace qv
