// Texts for the errors that the database engine reports by an inner number only.

#pragma once

#include <string_view>

#include "platform/system/error.h"

namespace qv {

// Empty for a number that the engine does not have.
std::string_view EngineErrorText(int number);

// A db::kReservedError whose text holds "(-n)" becomes the error -n; any other stays as it is.
Error InnerEngineError(const Error& error);

}  // namespace qv
