/*
 * Works on the text alone, by looking for separators and dots, and asks the file system nothing.
 * Two positions carry it: the length of the root and the start of the last name, from which the
 * parent, stem, extension and join are cut.
 */
#include "platform/system/path.h"

#include "platform/system/text.h"

namespace qv {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// How much of the text is its drive and the separator that stands for the root.
size_t RootSize(std::string_view text) {
  // "C:\a" gives 2 + 1 = 3 and "/a" gives 1. "C:a" gives 2, so a drive without a separator counts
  // as a root too.
  const size_t drive = text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':' ? 2 : 0;
  return drive + (text.size() > drive && IsSeparator(text[drive]));
}

size_t NameStart(std::string_view text) {
  const size_t separator = text.find_last_of(kSeparators);
  return separator == text.npos ? RootSize(text) : separator + 1;
}

}  // namespace

bool Path::IsAbsolute() const { return RootSize(text_) > 0; }

Path Path::Parent() const {
  const size_t name = NameStart(text_);
  // Drops the separator before the name unless it belongs to the root: "/a/b" gives "/a", but "/a"
  // keeps its "/".
  return text_.substr(0, name > RootSize(text_) ? name - 1 : name);
}

std::string Path::FileName() const { return text_.substr(NameStart(text_)); }

std::string Path::Stem() const {
  const std::string name = FileName();
  return name.substr(0, name.find('.'));
}

std::string Path::Extension() const {
  const size_t dot = text_.find('.', NameStart(text_));
  return dot == text_.npos ? "" : text_.substr(dot + 1);
}

Path Path::WithExtension(std::string_view extension) const {
  std::string text = text_.substr(0, text_.find('.', NameStart(text_)));
  if (!extension.empty()) text.append(".").append(extension);
  return text;
}

Path Path::operator/(std::string_view name) const {
  if (text_.empty()) return name;
  while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  std::string text = text_;
  if (!IsSeparator(text.back())) text += Contains(text, "\\") ? '\\' : '/';
  return text.append(name);
}

}  // namespace qv
