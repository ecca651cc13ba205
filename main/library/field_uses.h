// What else in a setup stands on one of its field rows, so that the row cannot simply go.

#pragma once

#include <string>
#include <vector>

#include "main/library/library.h"

namespace qv {

// The uses that would change what a run selects, matches or computes were the field to go: each as
// the words "a relation key", "a selection rule", "a calculated field" or "an index". Empty when
// nothing but links and replacement rules names the field.
std::vector<std::string> FieldUses(const Library& library, const FieldRow& field);

// Whether values pass through the field on their way into a destination: a source field that is
// linked, or a destination field that a source field is linked to.
bool CarriesData(const Library& library, const FieldRow& field);

}  // namespace qv
