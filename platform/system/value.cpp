#include "platform/system/value.h"

#include <cmath>
#include <optional>
#include <ostream>

#include "platform/system/error.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {
namespace {

using Kind = Value::Kind;

template <class T>
T OrMismatch(const std::optional<T>& converted) {
  if (!converted) throw Error(kTypeMismatch, "Type mismatch");
  return *converted;
}

template <class T>
int Order(const T& a, const T& b) {
  return (b < a) - (a < b);
}

// Kinds of one rank are compared by content.
Kind Rank(Kind kind) {
  return kind == Kind::kEmpty ? Kind::kNull : kind == Kind::kInteger ? Kind::kReal : kind;
}

// A long double holds every integer and every real exactly.
long double Exact(const Value& number) {
  if (number.kind() == Kind::kInteger) return number.integer();
  return number.real();
}

}  // namespace

Value Value::Null() {
  Value value;
  value.SetNull();
  return value;
}

Value Value::Binary(std::string_view bytes) {
  Value value;
  value.SetBinary(bytes);
  return value;
}

std::string Value::ToText() const {
  std::string text;
  AppendTo(text);
  return text;
}

void Value::AppendTo(std::string& text) const {
  switch (kind_) {
    case Kind::kInteger:
      return AppendInteger(text, integer_);
    case Kind::kReal:
      return AppendNumber(text, real_);
    case Kind::kDate:
      return AppendDate(text, date_, "");
    default:
      text += bytes_;
  }
}

double Value::ToNumber() const {
  switch (kind_) {
    case Kind::kInteger:
      return static_cast<double>(integer_);
    case Kind::kReal:
      return real_;
    case Kind::kDate:
      return date_.Serial();
    case Kind::kText:
    case Kind::kBinary:
      return OrMismatch(ParseNumber(bytes_));
    default:
      return 0;
  }
}

int64_t Value::ToInteger() const {
  if (kind_ == Kind::kInteger) return integer_;
  if (IsText()) {
    if (const std::optional<int64_t> whole = ParseInteger(bytes_)) return *whole;
  }
  const double rounded = std::nearbyint(ToNumber());
  if (!(std::abs(rounded) < 0x1p63)) throw Error(kOverflow, "Overflow");
  return static_cast<int64_t>(rounded);
}

DateTime Value::ToDate() const {
  if (IsDate()) return date_;
  return OrMismatch(IsText() ? ParseDate(bytes_) : DateTime::FromSerial(ToNumber()));
}

std::string& Value::EditText() {
  if (!IsText() && !IsBinary()) AppendTo(bytes_);
  kind_ = Kind::kText;
  return bytes_;
}

bool operator==(const Value& a, const Value& b) {
  return a.IsEmpty() == b.IsEmpty() && Compare(a, b, Case::kMatch) == 0;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  if (value.IsMissing()) return out << (value.IsNull() ? "Null" : "Empty");
  if (value.IsDate()) return out << '#' << IsoText(value.date()) << '#';
  if (value.IsBinary()) return out << value.text().size() << " bytes";
  if (value.IsText()) return out << '"' << value.text() << '"';
  return out << value.ToText();
}

int Compare(const Value& a, const Value& b, Case letters) {
  if (Rank(a.kind()) != Rank(b.kind())) return Order(Rank(a.kind()), Rank(b.kind()));
  if (a.IsNumber()) return Order(Exact(a), Exact(b));
  if (a.IsDate()) return Order(a.date(), b.date());
  if (a.IsText() && letters == Case::kIgnore) return CompareNoCase(a.text(), b.text());
  return a.text().compare(b.text());
}

}  // namespace qv
