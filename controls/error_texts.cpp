/*
 * Turns a failure code of the controls or the transport into words for the host. SocketReportError
 * searches one constant table from the top and passes the code and its text to the control's site.
 * The control's procedure, SOCKETCTLPROC, calls it for a nonzero result and then returns that same
 * code to the host.
 */
#include "controls/error_texts.h"

#include "transport/vntrapi.h"

namespace qv {
namespace {

// The text views a string literal, so it stays valid for as long as the library is loaded and
// nothing has to be freed.
struct ErrorText {
  int32_t code;
  std::string_view text;
};

// The order is free, but a code should appear once: the search stops at the first match and would
// never reach a second. The first entry is the controls' own code, the others come from the
// transport. A code added there needs a line here to get a text.
constexpr ErrorText kErrorTexts[] = {
    {kUnknownCommand, "Unknown method specified"},
    {KXERR_SYSTEM, "System error"},
    {KXERR_MEMORY, "Unable to allocate memory"},
    {KXERR_START_PROGRAM, "Unable to load application"},
    {KXERR_NODE_NAME_QUERY, "Unable to query node name"},
    {KXERR_ABORTED, "Request aborted"},
    {KXERR_NOT_PROCESSED, "Transaction failure"},
    {KXERR_NO_INSTANCE, "Unable to locate net instance"},
    {KXERR_DUPLICATE_SOCKET, "Duplicate socket name"},
    {KXERR_NO_SOCKET, "Unable to locate socket"},
    {KXERR_NO_CONVERSATION, "Unable to locate conversation"},
    {KXERR_QUEUE_EMPTY, "Message queue is empty"},
    {KXERR_TASK_INFORMATION, "Unable to query task information"},
    {KXERR_OBJECT_CLASS, "Unable to register object class"},
    {KXERR_TIMEOUT, "Timeout occurred"},
    {KXERR_NO_CONNECTION, "Unable to establish connection"},
    {KXERR_BAD_PRIORITY, "Invalid message priority"},
    {KXERR_BAD_TIMEOUT, "Invalid timeout value"},
    {KXERR_BAD_LENGTH, "Invalid message length"},
    {KXERR_BAD_POINTER, "Invalid message pointer"},
    {KXERR_SESSION_NUMBER, "Invalid local session number"},
    {KXERR_REMOTE_RESOURCES, "No remote resources available"},
    {KXERR_SESSION_CLOSED, "Network session was closed"},
    {KXERR_COMMAND_CANCELED, "Network command canceled"},
    {KXERR_NO_ANSWER, "No answer from partner"},
    {KXERR_UNKNOWN_NODE, "Unable to find network name"},
    {KXERR_TOO_MANY_COMMANDS, "Too many network commands"},
    {KXERR_ADAPTER, "Network adapter malfunction"},
    {KXERR_PENDING, "Synchronous transaction pending"},
    {KXERR_POST, "PostMessage failed"},
    {KXERR_BRIDGE, "Unable to load Net server application"},
    {KXERR_HOOKS, "Unable to register fault handler"},
    {KXERR_OBJECT_WINDOW, "Unable to create object window"},
    {KXERR_STRING_HANDLE, "DdeCreateStringHandle failed"},
    {KXERR_REGISTER_SERVICE, "Unable to register socket service name"},
    {KXERR_DISCONNECTED, "Destination socket disconnected before transaction completed"},
    {KXERR_DEST_MISSING, "Destination is missing"},
    {KXERR_DEST_BLANK, "Destination contains embedded blanks"},
    {KXERR_DEST_SEPARATOR, "Destination does not contain node separator"},
    {KXERR_NODE_LENGTH, "Invalid node name length"},
    {KXERR_NAME_MISSING, "Socket name is missing"},
    {KXERR_NAME_LENGTH, "Invalid socket name length"},
    {KXERR_NAME_SEPARATOR, "Invalid separator found in socket name"},
    {KXERR_NAME_BLANK, "Socket name contains embedded blanks"},
    {KXERR_TERMINATED, "Application terminated"},
};

}  // namespace

// Setting Command to 3, for example, fails the range check with 30000, which the first entry turns
// into "Unknown method specified". A code that is not found runs off the end of the loop, and the
// site is not called.
void SocketReportError(ControlSite& site, int32_t code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return site.SetErrorMessage(code, entry.text);
  }
}

}  // namespace qv
