/*
 * Chooses the keyword under which the help file opens for a property, the event or the control as
 * a whole, and has the site show it. Requests about standard properties end here without a call.
 */
#include "controls/help.h"

#include <string_view>

#include "controls/properties.h"

namespace qv {
namespace {

using Kind = ControlMessage::Kind;

constexpr std::string_view kHelpFile = "VANTREL.HLP";
constexpr std::string_view kControlTopic = "Control Reference";

struct PropertyTopic {
  SocketProperty property;
  std::string_view keyword;
};

// MsgLen, Msg, NetInst, Socket and TransId are not listed, so they lead to the Control Reference.
constexpr PropertyTopic kPropertyTopics[] = {
    {kCommand, "Command Property"},
    {kSocketName, "SocketName Property"},
    {kDest, "Dest Property"},
    {kFlags, "Flags Property"},
    {kPriority, "Priority Property"},
    {kTimeout, "Timeout Property"},
    {kAbout, "Overview"},
    {kProtocol, "Protocol Property"},
};

bool IsStandardHelpItem(const ControlMessage& request) {
  // The kind is tested first because an event's index counts events: ReceiveMessage is 0 and must
  // not pass for a standard property.
  return request.kind == Kind::kHelpOnProperty && request.index < kFirstOwnProperty;
}

// The reference covers the properties that have no topic of their own.
std::string_view PropertyHelpTopic(int property) {
  for (const PropertyTopic& topic : kPropertyTopics) {
    if (topic.property == property) return topic.keyword;
  }
  return kControlTopic;
}

std::string_view KeywordFor(const ControlMessage& request) {
  if (request.kind == Kind::kHelpOnProperty) return PropertyHelpTopic(request.index);
  // There is one event, so its index is not looked at.
  return request.kind == Kind::kHelpOnEvent ? "ReceiveMessage Event" : kControlTopic;
}

}  // namespace

void ShowSocketHelp(ControlSite& site, const ControlMessage& request) {
  if (!IsStandardHelpItem(request)) site.ShowHelp(kHelpFile, KeywordFor(request));
}

}  // namespace qv
