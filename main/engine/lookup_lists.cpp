/*
 * Copies the state, prefix, suffix and last-name-prefix tables of the library into plain lists for
 * one run.
 */
#include "main/engine/lookup_lists.h"

#include "platform/system/text.h"

namespace qv {

LookupLists RuntimeSetup(const Library& library) {
  LookupLists lists{.gStateList = library.tblState.All()};
  for (const WordRow& row : library.tblPrefix.All()) {
    // The name parser strips the dots from what was typed before comparing, so a listed "Mr." must
    // lose its dot as well.
    lists.gNamePrefixes.push_back(ReplaceAll(row.word, ".", ""));
  }
  for (const WordRow& row : library.tblSuffix.All()) lists.gNameSuffixes.push_back(row.word);
  for (const WordRow& row : library.tblLastNamePrefix.All()) {
    lists.gLastNamePrefixes.push_back(Upper(row.word));
  }
  return lists;
}

}  // namespace qv
