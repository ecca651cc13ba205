/*
 * Keeps the property values and event handlers of one custom control and stands between the
 * program and the control's library. Control is the program's side and forwards to its Site, which
 * the library sees as a ControlSite. Calls into the library go through ControlHost::CallControl,
 * and calls back into the program through CallProgram, so that an exception from a handler is held
 * while the library's code is on the stack. Properties are addressed by their index in
 * properties_, and values_ runs parallel to it.
 */
#include "platform/controlhost/control.h"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Kind = ControlMessage::Kind;

// Tells which alternative of PropertyValue a property uses: a string for these two types, an
// int32_t for the others.
bool HoldsText(PropertyType type) {
  return type == PropertyType::kText || type == PropertyType::kBytes;
}

// The first match wins, so a standard property would hide one of the control's own with the same
// name.
template <class Items>
std::optional<int> IndexOf(const Items& items, std::string_view name) {
  for (size_t index = 0; index < items.size(); ++index) {
    if (EqualsNoCase(items[index].name, name)) return index;
  }
  return std::nullopt;
}

template <class Items>
int RequireIndexOf(const Items& items, std::string_view name) {
  if (const std::optional<int> index = IndexOf(items, name)) return *index;
  throw Error(kPropertyNotFound, fmt::format("Property '{}' not found", name));
}

void CheckRange(const PropertyInfo& property, const PropertyValue& value) {
  if (HoldsText(property.type)) return;
  const int32_t number = std::get<int32_t>(value);
  // 40000 fits the int32_t that carries it but not a short, and overflows here.
  if (property.type == PropertyType::kShort && !std::in_range<int16_t>(number)) {
    throw Error(kOverflow, "Overflow");
  }
  // With three choices, 0 to 2 are accepted.
  if (property.type == PropertyType::kEnumeration &&
      (number < 0 || number >= std::ssize(property.choices))) {
    throw Error(kInvalidPropertyValue, "Invalid property value");
  }
}

Error TypeMismatch() { return Error(kTypeMismatch, "Type mismatch"); }

template <class Wanted>
Wanted As(const PropertyValue& value) {
  if (const Wanted* held = std::get_if<Wanted>(&value)) return *held;
  throw TypeMismatch();
}

}  // namespace

// Whatever runs the program holds a share of the site, since the program may destroy the control.
class Control::Site final : public ControlSite, public std::enable_shared_from_this<Site> {
 public:
  Site(ControlHost& host, const ControlModel& model)
      : host_(host),
        model_(model),
        properties_(std::begin(kStandardProperties), std::end(kStandardProperties)),
        handlers_(model.events.size()) {
    // The standard properties stay in front, so the control's own start at kFirstOwnProperty, the
    // numbering that ControlMessage::index and Value use.
    properties_.insert(properties_.end(), model.properties.begin(), model.properties.end());
    for (const PropertyInfo& property : properties_) {
      // The alternative chosen here fixes the property's type for good: Set compares each new
      // value with it.
      values_.push_back(HoldsText(property.type) ? PropertyValue("") : PropertyValue(0));
    }
    // The front value is Name, the first standard property.
    values_.front() = host.NameNewControl(model);
  }

  ControlHost& host() const { return host_; }
  const ControlModel& model() const { return model_; }
  const std::vector<PropertyInfo>& properties() const { return properties_; }
  Handler& handler(std::string_view event) {
    return handlers_[RequireIndexOf(model_.events, event)];
  }

  int32_t Send(ControlMessage& message) {
    return host_.CallControl([&] { return model_.procedure(*this, message); });
  }
  int32_t Send(Kind kind, int index = 0) {
    ControlMessage message = {kind, index};
    return Send(message);
  }

  // Checks in order the permitted use, the type, the control's own verdict and the range. The
  // value is stored only when all have passed, so a refused Set leaves the old one in place.
  void Set(std::string_view name, PropertyValue value, PropertyUse use) {
    // The control may run handlers while it checks the value, and one of them may destroy the
    // Control; this share keeps the site until Set is done.
    const auto share = shared_from_this();
    const int index = RequireIndexOf(properties_, name);
    const PropertyInfo& property = properties_[index];
    if (!(property.uses & use)) {
      throw Error(kPropertyNotSettable, fmt::format("'{}' property cannot be set now", name));
    }
    if (value.index() != values_[index].index()) throw TypeMismatch();

    ControlMessage check = {Kind::kCheckProperty, index, std::move(value)};
    // The control may alter the value in the message. What is range-checked and stored below is
    // therefore check.value, not what the caller passed.
    if (const int32_t number = Send(check)) {
      const auto text = error_texts_.find(number);
      throw Error(number, text == error_texts_.end() ? "User-defined error" : text->second);
    }
    CheckRange(property, check.value);
    values_[index] = std::move(check.value);
  }

  const PropertyValue& Get(std::string_view name) const {
    const int index = RequireIndexOf(properties_, name);
    // At design time, what can be set can be read. So Left is readable then but not at run time,
    // and Parent the other way round.
    if (!(properties_[index].uses & (IsDesignMode() ? kSetAtDesignTime : kReadAtRunTime))) {
      throw Error(kPropertyNotReadable, fmt::format("'{}' property cannot be read now", name));
    }
    return values_[index];
  }

  bool IsDesignMode() const override { return host_.settings().design_mode; }

 private:
  PropertyValue& Value(int property) override { return values_[property]; }

  bool FireEvent(int event, std::span<PropertyValue> arguments) override {
    const auto share = shared_from_this();
    // A copy, because On may assign to this slot while the handler is running.
    const Handler handler = handlers_[event];  // it may replace itself
    // An event without a handler counts as handled. A handler that throws gives false, and its
    // exception waits in the host.
    return !handler || host_.CallProgram([&] { handler(arguments); });
  }

  bool ServeWindows() override {
    const std::function<void()>& serve = host_.settings().serve_windows;
    if (serve) host_.CallProgram(serve);
    // True whenever there is a function to call, even if that call threw; the host holds the
    // exception.
    return serve != nullptr;
  }

  void SetErrorMessage(int32_t number, std::string_view text) override {
    error_texts_[number] = text;
  }

  void ShowHelp(std::string_view file, std::string_view keyword) override {
    const auto& show = host_.settings().show_help;
    if (show) host_.CallProgram([&] { show(file, keyword); });
  }

  ControlHost& host_;
  const ControlModel& model_;
  std::vector<PropertyInfo> properties_;
  std::vector<PropertyValue> values_;
  std::vector<Handler> handlers_;
  std::map<int32_t, std::string> error_texts_;
};

Control::Control(ControlHost& host, const std::string& library, const KeptValues& kept)
    : site_(std::make_shared<Site>(host, host.Load(library))),
      creation_code_(site_->Send(Kind::kCreate)) {
  // The destructor does not run for a constructor that throws, so a kept value that is refused
  // must send kDestroy from here.
  ScopeExit destroy([this] { site_->Send(Kind::kDestroy); });
  for (const auto& [property, value] : kept) site_->Set(property, value, kKeptWithForm);
  destroy.Dismiss();
}

// When a handler destroys its own control, the site outlives this by the share that FireEvent or
// Set holds.
Control::~Control() { site_->Send(Kind::kDestroy); }

const ControlModel& Control::model() const { return site_->model(); }

void Control::Set(std::string_view property, PropertyValue value) {
  site_->Set(property, std::move(value), site_->IsDesignMode() ? kSetAtDesignTime : kSetAtRunTime);
}

int32_t Control::GetNumber(std::string_view property) const {
  return As<int32_t>(site_->Get(property));
}

std::string Control::GetText(std::string_view property) const {
  return As<std::string>(site_->Get(property));
}

void Control::On(std::string_view event, Handler handler) {
  site_->handler(event) = std::move(handler);
}

int Control::descriptor() const { return model().descriptor(); }

void Control::Dispatch(std::chrono::milliseconds timeout) {
  // The host and the function pointer are fetched before the call, so nothing of this object is
  // needed after a handler has destroyed it.
  site_->host().CallControl(std::bind_front(model().dispatch, static_cast<int>(timeout.count())));
}

bool Control::ShowPopup(std::string_view property) {
  ControlMessage request = {Kind::kInitPropertyPopup,
                            RequireIndexOf(site_->properties(), property)};
  site_->Send(request);
  // Runs after the control's procedure has returned, and outside CallControl.
  if (request.show_popup) request.show_popup();
  return request.show_popup != nullptr;
}

void Control::ShowHelp(std::string_view item) {
  if (item.empty()) {
    site_->Send(Kind::kHelpOnControl);
  } else if (const std::optional<int> event = IndexOf(model().events, item)) {
    site_->Send(Kind::kHelpOnEvent, *event);
  } else {
    site_->Send(Kind::kHelpOnProperty, RequireIndexOf(site_->properties(), item));
  }
}

}  // namespace qv
