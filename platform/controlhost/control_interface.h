// What a custom control and its host know of each other. A control is a shared library that exports
// VBINITCC and VBTERMCC, and describes itself in a ControlModel. The host keeps the values.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

inline constexpr uint16_t kControlInterfaceVersion = 0x200;

using PropertyValue = std::variant<int32_t, std::string>;

enum class PropertyType { kShort, kLong, kEnumeration, kText, kBytes };

// When a property may be used; any combination.
enum PropertyUse : unsigned {
  kSetAtDesignTime = 1,
  kKeptWithForm = 2,
  kReadAtRunTime = 4,
  kSetAtRunTime = 8,
};

struct PropertyInfo {
  std::string_view name;
  PropertyType type;
  unsigned uses;
  std::span<const std::string_view> choices;  // of an enumeration, from 0
};

// Every control has these, as its first properties.
inline constexpr PropertyInfo kStandardProperties[] = {
    {"Name", PropertyType::kText, kSetAtDesignTime | kKeptWithForm | kReadAtRunTime},
    {"Index", PropertyType::kShort, kSetAtDesignTime | kKeptWithForm | kReadAtRunTime},
    {"Left", PropertyType::kLong, kSetAtDesignTime | kKeptWithForm},
    {"Top", PropertyType::kLong, kSetAtDesignTime | kKeptWithForm},
    {"Parent", PropertyType::kText, kKeptWithForm | kReadAtRunTime},
    {"Tag", PropertyType::kText, kSetAtDesignTime | kKeptWithForm | kReadAtRunTime | kSetAtRunTime},
};
inline constexpr int kFirstOwnProperty = std::size(kStandardProperties);

struct EventInfo {
  std::string_view name;
  std::string_view parameters;  // as a designer shows them
};

struct ControlMessage {
  enum class Kind {
    kCreate,
    kCheckProperty,  // before `value` is stored
    kInitPropertyPopup,
    kHelpOnProperty,
    kHelpOnEvent,
    kHelpOnControl,
    kDestroy,
  };

  Kind kind;
  int index = 0;  // of the property or event
  PropertyValue value;
  std::function<void()> show_popup;  // the answer to kInitPropertyPopup; empty for none
};

// One control, as its host holds it. Nothing here throws. FireEvent and ServeWindows run the
// program, which may destroy the control: the site stays only while a ControlMessage is under way.
class ControlSite {
 public:
  virtual bool IsDesignMode() const = 0;
  virtual PropertyValue& Value(int property) = 0;

  // The handler may change the arguments. False when it has failed.
  virtual bool FireEvent(int event, std::span<PropertyValue> arguments) = 0;
  // For a control that waits. False when the host has no windows to serve.
  virtual bool ServeWindows() = 0;

  // The text for the error number that the control is about to return.
  virtual void SetErrorMessage(int32_t number, std::string_view text) = 0;
  virtual void ShowHelp(std::string_view file, std::string_view keyword) = 0;

  uintptr_t window = 0;  // the control's to use

 protected:
  ~ControlSite() = default;
};

struct ControlModel {
  std::string_view class_name;
  std::string_view default_name;
  std::span<const PropertyInfo> properties;  // those after the standard ones
  std::span<const EventInfo> events;         // the first is the default

  // Returns 0, or the number of an error for the host to raise.
  int32_t (*procedure)(ControlSite& site, ControlMessage& message);

  // The host watches the descriptor, and dispatches when it is readable. That fires the events.
  int (*descriptor)();
  int (*dispatch)(int timeout_ms);
};

// The host, as a library sees it while it is loaded.
class ControlLoader {
 public:
  virtual bool RegisterModel(const ControlModel& model) = 0;
  virtual void ShowErrorBox(std::string_view text) = 0;

 protected:
  ~ControlLoader() = default;
};

extern "C" {
// False refuses the load.
[[gnu::visibility("default")]] bool VBINITCC(uint16_t host_version, bool run_time,
                                             ControlLoader& host);
[[gnu::visibility("default")]] void VBTERMCC();
}

}  // namespace qv
