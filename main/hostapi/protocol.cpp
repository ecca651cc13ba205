#include "main/hostapi/protocol.h"

#include "platform/system/encoding.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv {

std::string Quoted(const Settings& settings, std::string_view word) {
  return settings.gApiSurroundChar + std::string(word) + settings.gApiSurroundChar;
}

OutgoingMessage::OutgoingMessage(const Settings& settings, std::string_view word,
                                 std::initializer_list<Value> items)
    : settings_(settings), text_(Quoted(settings, word)) {
  for (const Value& item : items) Add(item);
}

void OutgoingMessage::Add(const Value& item) {
  text_ += settings_.gApiDelimiter;
  if (item.IsBinary()) {
    CodePage::Windows1252().AppendDecoded(text_, item.text());  // so that the same bytes go out
  } else {
    item.AppendTo(text_);
  }
}

std::string OutgoingMessage::Bytes() const { return CodePage::Windows1252().Encode(text_); }

void LogWhatTheHostLoses(Run& run, std::string_view field_alias, const Value& value) {
  const CodePage& wire = CodePage::Windows1252();
  if (!value.IsText() || value.IsBinary() || wire.CanEncode(value.text())) return;
  run.LogSentToHost(field_alias, value.text(), wire.Decode(wire.Encode(value.text())));
}

std::string IncomingMessage::Decode(std::string_view bytes) {
  if (bytes.ends_with('\0')) bytes.remove_suffix(1);
  return CodePage::Windows1252().Decode(bytes);
}

std::optional<std::string> IncomingMessage::NextItem() {
  if (next_ == items_.size()) return std::nullopt;
  return std::string(Trim(items_[next_++]));
}

int IncomingMessage::NextNumber() { return IntVal(NextText()); }

}  // namespace qv
