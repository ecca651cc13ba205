// One custom control, as a program uses it. Every failure is thrown as an Error.
//
// Handlers run inside Dispatch and inside a Set that waits. They may use any control, dispatch in
// turn, and destroy the control. What a handler throws comes out of that Dispatch or Set.

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/controlhost/control_host.h"
#include "platform/controlhost/control_interface.h"

namespace qv {

inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kPropertyNotSettable = 383;
inline constexpr int kPropertyNotReadable = 394;
inline constexpr int kPropertyNotFound = 422;

// Properties and events are named without regard to case.
class Control {
 public:
  // The properties that are kept with a form, in the order in which they are applied.
  using KeptValues = std::vector<std::pair<std::string, PropertyValue>>;

  Control(ControlHost& host, const std::string& library, const KeptValues& kept = {});
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlModel& model() const;
  // What the control answered to its creation. It exists even when that is not 0.
  int32_t creation_code() const { return creation_code_; }

  void Set(std::string_view property, PropertyValue value);
  int32_t GetNumber(std::string_view property) const;
  std::string GetText(std::string_view property) const;

  using Handler = std::function<void(std::span<PropertyValue> arguments)>;
  void On(std::string_view event, Handler handler);

  // Readable while there are events to fire; -1 when there can be none. Controls may share it.
  int descriptor() const;
  // Waits up to the time-out for an event, and fires those that are due.
  void Dispatch(std::chrono::milliseconds timeout = {});

  // For a designer. ShowPopup is the "..." of a property, and says whether the control had one.
  // ShowHelp takes the name of a property or an event, or nothing for the control itself.
  bool ShowPopup(std::string_view property);
  void ShowHelp(std::string_view item = {});

 private:
  class Site;

  std::shared_ptr<Site> site_;
  int32_t creation_code_;
};

}  // namespace qv
