/*
 * Copies a record out and back; a count of 65,537 copies one byte, as the cast keeps the
 * remainder.
 */
#include "controls/host_strings.h"

#include <cstring>
#include <string>

const char* VNTRVBTYPETOSTRING(const void* record, uint32_t count) {
  static std::string temporary;
  return temporary.assign(static_cast<const char*>(record), static_cast<uint16_t>(count)).data();
}

void* VNTRSTRINGTOVBTYPE(void* record, const char* bytes, uint32_t count) {
  return std::memmove(record, bytes, static_cast<uint16_t>(count));
}
