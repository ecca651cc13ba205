/*
 * Walks the located path with two spellings side by side, the exact one and the upper-case one,
 * and checks each new upper-case part against the exact entry before taking it.
 */
#include "main/tables/opening/upper_case_path.h"

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/system/text.h"

namespace qv {
namespace {

bool LeadsTo(const Path& spelling, const Path& entry) {
  try {
    return Locate(spelling) == entry.text() && (IsDirectory(spelling) || IsFile(spelling));
  } catch (const Error&) {
    // A spelling that cannot be looked up counts as leading elsewhere, so the part keeps its case.
    return false;
  }
}

}  // namespace

std::string UpperCasePath(const Path& path) {
  Path exact = "/";
  Path upper = "/";
  for (const std::string& name : Split(Locate(path), "/")) {
    exact = exact / name;
    upper = upper / (LeadsTo(upper / Upper(name), exact) ? Upper(name) : name);
  }
  return upper.text();
}

}  // namespace qv
