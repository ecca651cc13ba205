// The syntax of the messages between the program and its host: items between delimiters, and words
// and command numbers between quote characters. On the wire a message is Windows-1252.

#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/common/settings.h"
#include "main/common/tokens.h"
#include "main/engine/run.h"
#include "platform/system/value.h"

namespace qv {

// The text of an event or a reply: its quoted word, then each item after a delimiter.
class OutgoingMessage {
 public:
  OutgoingMessage(const Settings& settings, std::string_view word,
                  std::initializer_list<Value> items = {});

  void Add(const Value& item);
  std::string Bytes() const;

 private:
  const Settings& settings_;
  std::string text_;
};

// A host's message, read item by item. Items lose the blanks around them.
class IncomingMessage {
 public:
  IncomingMessage(const Settings& settings, std::string_view text)
      : text_(text), items_(ListItems(text, settings.gApiDelimiter)) {}

  // As it arrived, without the zero byte that a host in C may have sent along.
  static std::string Decode(std::string_view bytes);

  std::string_view text() const { return text_; }

  // None once the message is used up; the other two then give "" and 0.
  std::optional<std::string> NextItem();
  std::string NextText() { return NextItem().value_or(""); }
  int NextNumber();

 private:
  std::string_view text_;  // must outlive the reading
  std::vector<std::string_view> items_;
  size_t next_ = 0;
};

std::string Quoted(const Settings& settings, std::string_view word);

// A field's value in a message loses the characters that Windows-1252 lacks; during a run, that is
// logged as a destination logs it.
void LogWhatTheHostLoses(Run& run, std::string_view field_alias, const Value& value);

}  // namespace qv
