// The value of one field of one record.

#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/system/date_time.h"

namespace qv {

// A Value keeps its text buffer whatever it is set to, so one that is reused from record to record
// allocates nothing. Yes/No is the integer -1 or 0.
class Value {
 public:
  enum class Kind : uint8_t {
    kEmpty,  // never given a value; stored as null
    kNull,
    kInteger,
    kReal,
    kDate,
    kText,
    kBinary,
  };

  // NOLINTBEGIN(google-explicit-constructor): a Value stands in for any of these.
  Value() : integer_(0) {}
  template <std::integral Integer>
  Value(Integer number) : kind_(Kind::kInteger), integer_(static_cast<int64_t>(number)) {
    if constexpr (std::same_as<Integer, bool>) integer_ = -integer_;
  }
  Value(double number) : kind_(Kind::kReal), real_(number) {}
  Value(DateTime date) : kind_(Kind::kDate), date_(date) {}
  Value(std::string text) : kind_(Kind::kText), bytes_(std::move(text)) {}
  Value(std::string_view text) : kind_(Kind::kText), bytes_(text) {}
  Value(const char* text) : kind_(Kind::kText), bytes_(text) {}
  // NOLINTEND(google-explicit-constructor)

  static Value Null();
  static Value Binary(std::string_view bytes);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::kEmpty; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsMissing() const { return IsEmpty() || IsNull(); }
  bool IsNumber() const { return kind_ == Kind::kInteger || kind_ == Kind::kReal; }
  bool IsDate() const { return kind_ == Kind::kDate; }
  bool IsText() const { return kind_ == Kind::kText; }
  bool IsBinary() const { return kind_ == Kind::kBinary; }

  // Each of these is for a value known to be of that kind; text() also gives binary bytes.
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  DateTime date() const { return date_; }
  const std::string& text() const { return bytes_; }

  // Conversions. A missing value gives "" or 0. What is no number or no date throws
  // kTypeMismatch. ToInteger rounds half to even and throws kOverflow.
  std::string ToText() const;
  void AppendTo(std::string& text) const;
  double ToNumber() const;
  int64_t ToInteger() const;
  DateTime ToDate() const;

  void SetEmpty() { Become(Kind::kEmpty); }
  void SetNull() { Become(Kind::kNull); }
  void SetInteger(int64_t number) {
    Become(Kind::kInteger);
    integer_ = number;
  }
  void SetReal(double number) {
    Become(Kind::kReal);
    real_ = number;
  }
  void SetDate(DateTime date) {
    Become(Kind::kDate);
    date_ = date;
  }
  void SetText(std::string_view text) {
    kind_ = Kind::kText;
    bytes_.assign(text);
  }
  void SetBinary(std::string_view bytes) {
    kind_ = Kind::kBinary;
    bytes_.assign(bytes);
  }

  // As `*this = other`, but a number or a date leaves the text buffer alone instead of copying an
  // empty text into it.
  void CopyFrom(const Value& other) {
    switch (other.kind_) {
      case Kind::kInteger:
        return SetInteger(other.integer_);
      case Kind::kReal:
        return SetReal(other.real_);
      case Kind::kDate:
        return SetDate(other.date_);
      default:
        *this = other;
    }
  }

  // Makes the value an empty text, or its own text, and hands out the buffer to work in.
  std::string& NewText() {
    Become(Kind::kText);
    return bytes_;
  }
  std::string& EditText();

  // The same kind and content, except that an integer equals the same real number.
  friend bool operator==(const Value& a, const Value& b);
  friend std::ostream& operator<<(std::ostream& out, const Value& value);

 private:
  void Become(Kind kind) {
    kind_ = kind;
    bytes_.clear();
  }

  Kind kind_ = Kind::kEmpty;
  union {
    int64_t integer_ = 0;
    double real_;
    DateTime date_;
  };
  std::string bytes_;
};

enum class Case { kIgnore, kMatch };

// Below, at or above zero. Values of different kinds order as missing, number, date, text, binary.
int Compare(const Value& a, const Value& b, Case letters = Case::kIgnore);

}  // namespace qv
