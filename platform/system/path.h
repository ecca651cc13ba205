// A path as the library, a tag or the command line holds it. This type touches no file.

#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace qv {

// "\" and "/" both separate, drive C: is the root, and the case of the letters may have been lost;
// Locate (file.h) finds the file that is meant. The text is kept as it was given.
class Path {
 public:
  Path() = default;
  template <class Text>
  requires std::constructible_from<std::string, const Text&> Path(const Text& text)
      : text_(text) {}  // NOLINT(google-explicit-constructor)

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  bool IsAbsolute() const;

  Path Parent() const;            // empty for a bare name; the root's children give the root
  std::string FileName() const;   // all that follows the last separator
  std::string Stem() const;       // the file name up to its first "."
  std::string Extension() const;  // the file name after its first "."
  Path WithExtension(std::string_view extension) const;

  // With one separator between the two, and none after an empty path.
  Path operator/(std::string_view name) const;

 private:
  std::string text_;
};

}  // namespace qv
