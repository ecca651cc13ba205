// Between the program's UTF-8 texts and Qt's.

#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace qv::ui {

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) { return text.toStdString(); }

// For a text that is only shown: its line breaks, "\r" or "\r\n", become Qt's.
inline QString Shown(std::string_view text) {
  return ToQt(text).replace("\r\n", "\n").replace('\r', '\n');
}

}  // namespace qv::ui
