// Cuts a statement of the engine's dialect into tokens.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/database/database.h"
#include "platform/system/error.h"
#include "platform/system/value.h"

namespace qv::db {

struct Token {
  enum class Kind {
    kEnd,
    kWord,  // a keyword, a function or a name without brackets
    kName,  // a name in brackets
    kNumber,
    kValue,  // a text, a date or a parameter
    kSymbol,
  };

  // Whether it is this word, in any case, or this symbol.
  bool Is(std::string_view word_or_symbol) const;

  Kind kind = Kind::kEnd;
  std::string text;
  Value value;
};

// Parentheses are balanced and no ";" is among the tokens, so they are one statement whatever is
// put around them. Throws kSyntaxError.
std::vector<Token> Tokenize(const Sql& sql);

Error SyntaxError(std::string_view problem);

}  // namespace qv::db
