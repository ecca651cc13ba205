// Sending one message: its checks, its connection and its transaction.

#pragma once

#include <cstdint>

#include "transport/net_instance.h"
#include "transport/vntrapi.h"

namespace qv {

// The code or the reply. A failure of the conversation is thrown as a DdeError.
uint32_t Send(NetInstance& instance, uint32_t senders_handle, KXNETMSG& block);

}  // namespace qv
