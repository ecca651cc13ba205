// For a host program that sends a record as a message, and gets it back out of one. Both use only
// the low 16 bits of the count.

#pragma once

#include <cstdint>

extern "C" {

// A copy of the record's bytes, valid until the next call.
[[gnu::visibility("default")]] const char* VNTRVBTYPETOSTRING(const void* record, uint32_t count);

// Returns the record.
[[gnu::visibility("default")]] void* VNTRSTRINGTOVBTYPE(void* record, const char* bytes,
                                                        uint32_t count);
}
