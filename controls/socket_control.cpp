// The socket control: one transport socket as properties, a command and an event. VANTREL_CLIENT
// says which of the two builds this is.

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <variant>

#include "controls/about_box.h"
#include "controls/error_texts.h"
#include "controls/help.h"
#include "controls/properties.h"
#include "platform/controlhost/control_interface.h"
#include "transport/vntrapi.h"

namespace qv {

// Declared ahead of its definition because kModel below needs its address.
extern "C" [[gnu::visibility("default")]] int32_t SOCKETCTLPROC(ControlSite& site,
                                                                ControlMessage& message);

namespace {

using Kind = ControlMessage::Kind;

constexpr bool kIsClient = VANTREL_CLIENT;

// The values that a program assigns to the Command property; SocketCheckValue relies on them being
// neighbours.
enum Command { kSend = 1, kReceive = 2 };

constexpr int kReceiveMessage = 0;
constexpr EventInfo kEvents[] = {
    {"ReceiveMessage", "Orig As String, MsgLen As Long, Msg As String, RetCode As Long"},
};

constexpr ControlModel kModel = {
    .class_name = kIsClient ? "VantClient" : "VantServer",
    .default_name = "Socket",
    .properties = kSocketProperties,
    .events = kEvents,
    .procedure = SOCKETCTLPROC,
    .descriptor = VNTRDESCRIPTOR,
    .dispatch = VNTRDISPATCH,
};

// Returns the stored value itself, so an assignment changes the property. A property of another
// type makes std::get throw.
int32_t& Number(ControlSite& site, SocketProperty property) {
  return std::get<int32_t>(site.Value(property));
}

std::string& Text(ControlSite& site, SocketProperty property) {
  return std::get<std::string>(site.Value(property));
}

// The try covers the whole function, so running out of memory while the message is copied becomes
// an answer to the sender and does not pass through the transport as an exception.
uint32_t SocketOnRequest(ControlSite& site, const KXNETREQUEST& request) try {
  // In the order of the event's declaration. The message is copied by its length, as it may
  // contain zero bytes. RetCode starts at 0, which is the answer if the handler leaves it alone.
  PropertyValue arguments[] = {std::string(request.sender), static_cast<int32_t>(request.length),
                               std::string(static_cast<const char*>(request.data), request.length),
                               0};
  const bool handled = site.FireEvent(kReceiveMessage, arguments);
  const int32_t* RetCode = std::get_if<int32_t>(&arguments[3]);
  // Without a handler, or with something other than a number in RetCode, the sender gets
  // KXERR_NOT_PROCESSED.
  return handled && RetCode ? *RetCode : int32_t{KXERR_NOT_PROCESSED};
} catch (const std::bad_alloc&) {
  return KXERR_MEMORY;
}

uint32_t SocketWindowProc(void* context, uint32_t message, uintptr_t, void* parameter) {
  ControlSite& site = *static_cast<ControlSite*>(context);
  if (message == WM_KXNET_REQUEST) {
    return SocketOnRequest(site, *static_cast<const KXNETREQUEST*>(parameter));
  }
  return message == WM_KXNET_WAITING && site.ServeWindows();
}

uint32_t SocketOnCreate(ControlSite& site) {
  // In the designer the client only fills in defaults and does not touch the transport. The server
  // build has no such exception.
  if (kIsClient && site.IsDesignMode()) {
    Text(site, kAbout) = "Click on '...' for About dialog";
    Number(site, kPriority) = 100;
    Number(site, kTimeout) = 10000;
    return 0;
  }
  site.window = VNTRCREATEWINDOW(SocketWindowProc, &site);
  if (site.window == 0) return KXERR_OBJECT_WINDOW;
  uint32_t instance;
  if (const uint32_t code = KXNETINITIALIZE(&instance)) return code;
  // Stored before the mode is set, so SocketOnDestroy has the instance even if that last call
  // fails.
  Number(site, kNetInst) = instance;
  return KXNETSETMODE(instance, kIsClient ? MODE_CLIENT : MODE_SERVER);
}

void SocketOnDestroy(ControlSite& site) {
  // Socket is set to 0 before the close, so anything that runs meanwhile finds no open socket.
  // With 0, nothing was open and there is nothing to close.
  if (const uint32_t socket = std::exchange(Number(site, kSocket), 0)) {
    KXNETCLOSESOCKET(Number(site, kNetInst), socket, /*terminate=*/1);
  }
  // Goes last, since the socket was opened on this window.
  VNTRDESTROYWINDOW(site.window);
}

uint32_t SocketCheckText(int property, const std::string& text) {
  // Empty passes, so that a name or destination can be cleared.
  if (text.empty()) return 0;
  if (property == kSocketName) return VALIDATESOCKETNAME(text.c_str());
  return property == kDest ? VALIDATEDEST(text.c_str()) : 0;
}

uint32_t SocketCheckValue(int property, const PropertyValue& value) {
  // Text goes its own way first, because the std::get for a number below would throw on it.
  if (const auto* text = std::get_if<std::string>(&value)) return SocketCheckText(property, *text);
  const auto within = [number = std::get<int32_t>(value)](int32_t least, int32_t most,
                                                          uint32_t code) {
    // Both bounds are allowed: MsgLen may be 1 or KXNET_MAX_LENGTH, while 0 gives
    // KXERR_BAD_LENGTH.
    return number >= least && number <= most ? 0 : code;
  };
  switch (property) {
    case kCommand:
      return within(kSend, kReceive, kUnknownCommand);
    case kPriority:
      return within(KXNET_MIN_PRIORITY, KXNET_MAX_PRIORITY, KXERR_BAD_PRIORITY);
    case kTimeout:
      return within(KXNET_NO_TIMEOUT, INT32_MAX, KXERR_BAD_TIMEOUT);
    case kMsgLen:
      return within(1, KXNET_MAX_LENGTH, KXERR_BAD_LENGTH);
    default:
      return 0;
  }
}

uint32_t SocketSend(ControlSite& site) {
  const std::string& data = Text(site, kMsg);
  // Unsigned, so a negative length turns into a huge one and also counts as beyond the message.
  // MsgLen 10 with a Msg of 4 bytes goes as 0.
  const uint32_t length = Number(site, kMsgLen);
  // A length beyond the message goes as 0, so that it is refused in its turn among the checks. The
  // transport has taken its copies before a handler can change a property.
  KXNETMSG block = {.destination = Text(site, kDest).c_str(),
                    .flags = static_cast<uint32_t>(Number(site, kFlags)),
                    .priority = static_cast<uint16_t>(Number(site, kPriority)),
                    .timeout = Number(site, kTimeout),
                    .length = length <= data.size() ? length : 0,
                    .data = data.data()};
  const uint32_t result = KXNETSEND(Number(site, kNetInst), Number(site, kSocket), &block);
  // The control may have gone during the wait. Otherwise Flags tells a reply from a failure.
  if (result != KXERR_TERMINATED) {
    // Read again after the wait, as a handler may have changed Flags meanwhile. Only the
    // MSG_ANSWERED bit is taken from the block, and the other bits stay as they now are.
    int32_t& flags = Number(site, kFlags);
    flags = (flags & ~MSG_ANSWERED) | (block.flags & MSG_ANSWERED);
  }
  return result;
}

uint32_t SocketDoCommand(ControlSite& site, int32_t command) {
  // What is not a send must be a receive, since SocketCheckValue has let only these two through.
  if (command == kSend) return SocketSend(site);
  return KXNETRECEIVE(Number(site, kNetInst), Number(site, kSocket));
}

uint32_t SocketSetName(ControlSite& site, const std::string& name) {
  const uint32_t instance = Number(site, kNetInst);
  uint32_t socket = Number(site, kSocket);
  if (socket != 0) {
    // The same name again keeps the open socket. This counts on the property still holding the old
    // name while the new one is checked.
    if (name == Text(site, kSocketName)) return 0;
    // The old socket is closed first, as the control has room for one handle.
    KXNETCLOSESOCKET(instance, socket, /*terminate=*/0);
  }
  const uint32_t code = KXNETOPENSOCKET(instance, name.c_str(), site.window, &socket);
  Number(site, kSocket) = socket;
  return code;
}

// The range is checked in both modes, but only at run time does a value take effect. Command and
// SocketName act inside the check, so a failed send or open comes back as the error of the
// assignment.
uint32_t SocketOnCheckProperty(ControlSite& site, int property, const PropertyValue& value) {
  if (const uint32_t code = SocketCheckValue(property, value)) return code;
  if (site.IsDesignMode()) return 0;
  if (property == kCommand) return SocketDoCommand(site, std::get<int32_t>(value));
  return property == kSocketName ? SocketSetName(site, std::get<std::string>(value)) : 0;
}

uint32_t Handle(ControlSite& site, ControlMessage& message) {
  switch (message.kind) {
    case Kind::kCreate:
      return SocketOnCreate(site);
    case Kind::kCheckProperty:
      return SocketOnCheckProperty(site, message.index, message.value);
    case Kind::kInitPropertyPopup:
      // A discarded branch does not use its functions, so the server build links without the About
      // box and the help.
      if constexpr (kIsClient) {
        // May be empty, for instance while a popup is open already.
        if (message.index == kAbout) message.show_popup = CreateAboutPopup();
      }
      break;
    case Kind::kHelpOnProperty:
    case Kind::kHelpOnEvent:
    case Kind::kHelpOnControl:
      if constexpr (kIsClient) ShowSocketHelp(site, message);
      break;
    case Kind::kDestroy:
      SocketOnDestroy(site);
      break;
  }
  return 0;
}

}  // namespace

int32_t SOCKETCTLPROC(ControlSite& site, ControlMessage& message) {
  // The transport's codes are unsigned; they become signed here, as the table of texts and the
  // host expect them.
  const int32_t result = Handle(site, message);
  if (result != 0) SocketReportError(site, result);
  return result;
}

bool VBINITCC(uint16_t host_version, [[maybe_unused]] bool run_time, ControlLoader& host) {
  // A host that is too old is turned away before the load is counted, so the count covers accepted
  // loads only.
  if (host_version < kControlInterfaceVersion) {
    host.ShowErrorBox(kHostTooOld);
    return false;
  }
  if constexpr (kIsClient) CountLoad(run_time);
  return host.RegisterModel(kModel);
}

void VBTERMCC() {
  // Undoes the CountLoad of VBINITCC; the two have to stay paired, or the About box would be
  // allowed too long or too briefly.
  if constexpr (kIsClient) CountUnload();
}

}  // namespace qv
