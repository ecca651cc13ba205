// The properties of the socket controls, by the index under which the host knows them.

#pragma once

#include <iterator>
#include <string_view>

#include "platform/controlhost/control_interface.h"

namespace qv {

// The values run on without gaps, in the order of kSocketProperties, so a property's place there
// is its index less kFirstOwnProperty. A new one goes into both at the same place.
enum SocketProperty {
  kCommand = kFirstOwnProperty,
  kSocketName,
  kDest,
  kFlags,
  kPriority,
  kTimeout,
  kMsgLen,
  kMsg,
  kAbout,
  kProtocol,
  kNetInst,
  kSocket,
  kTransId,
};

inline constexpr unsigned kReadAndSet = kReadAtRunTime | kSetAtRunTime;
inline constexpr unsigned kDesigned = kSetAtDesignTime | kKeptWithForm;

inline constexpr std::string_view kProtocols[] = {"0 - NetBIOS"};

// Command cannot be read, as setting it is what runs it. Flags, MsgLen and Msg can be set at
// design time but are not kept with the form.
inline constexpr PropertyInfo kSocketProperties[] = {
    {"Command", PropertyType::kShort, kSetAtDesignTime | kSetAtRunTime},
    {"SocketName", PropertyType::kText, kDesigned | kReadAndSet},
    {"Dest", PropertyType::kText, kDesigned | kReadAndSet},
    {"Flags", PropertyType::kLong, kSetAtDesignTime | kReadAndSet},
    {"Priority", PropertyType::kShort, kDesigned | kReadAndSet},
    {"Timeout", PropertyType::kLong, kDesigned | kReadAndSet},
    {"MsgLen", PropertyType::kLong, kSetAtDesignTime | kReadAndSet},
    {"Msg", PropertyType::kBytes, kSetAtDesignTime | kReadAndSet},
    {"About", PropertyType::kText, kDesigned},
    {"Protocol", PropertyType::kEnumeration, kDesigned, kProtocols},
    {"NetInst", PropertyType::kLong, kReadAtRunTime},
    {"Socket", PropertyType::kLong, kReadAtRunTime},
    {"TransId", PropertyType::kLong, kReadAtRunTime},
};
// Here 12 + 1 = 13 entries. It catches a missing entry, but not two in the wrong order.
static_assert(std::size(kSocketProperties) == kTransId - kCommand + 1);

}  // namespace qv
