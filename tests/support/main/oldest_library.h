// A library as the first release wrote it.

#pragma once

#include "main/library/library.h"

namespace qv::test {

// Takes the open library, with the setups that it holds, back to the oldest format.
void MakeOldest(Library& library);
// Gives the dBASE and FoxPro drivers the rows of the releases that made every number a Double.
void MakeXbaseNumbersDoubles(Library& library);

}  // namespace qv::test
