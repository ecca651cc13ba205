/*
 * Cuts a statement into tokens in one pass from left to right. Run skips white space and calls
 * Next, which picks the kind of token by its first character; Take then removes the token's bytes
 * from the front of rest_, so rest_ is what is still to be read. Parameters are used up in the
 * same way, one for each question mark, and become values like written texts and dates. Anything
 * that does not fit throws a syntax error.
 */
#include "platform/database/sql/lexer.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "platform/database/errors.h"
#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// The longer symbols come first, as the first match is taken: otherwise "<=" would be cut into "<"
// and "=".
constexpr std::string_view kSymbols[] = {"<=", ">=", "<>", "<", ">", "=", "(", ")",
                                         ",",  ".",  "+",  "-", "*", "/", "&"};
constexpr std::string_view kWhiteSpace = " \t\r\n";

// Bytes from 0x80 up count as letters, so a name with accented letters stays in one piece.
bool IsWordByte(unsigned char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c >= 0x80; }

class Lexer {
 public:
  explicit Lexer(const Sql& sql) : rest_(sql.text), parameters_(sql.parameters) {
    // When nothing else is in the text, the search gives npos, and npos + 1 is 0, which leaves an
    // empty statement.
    rest_ = rest_.substr(0, rest_.find_last_not_of("; \t\r\n") + 1);
  }

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    int depth = 0;
    // Stops at the first parenthesis that closes too much, so "a) (b" is refused although its
    // counts are equal.
    while (depth >= 0 && SkipWhiteSpace()) {
      const Token& token = tokens.emplace_back(Next());
      depth += token.Is("(") - token.Is(")");
    }
    if (depth != 0) throw SyntaxError("the parentheses do not match");
    if (!parameters_.empty()) throw SyntaxError("there are too many parameters");
    return tokens;
  }

 private:
  bool SkipWhiteSpace() {
    Take(rest_.find_first_not_of(kWhiteSpace));
    return !rest_.empty();
  }

  Token Next() {
    const char first = rest_.front();
    if (first == '[') return {Token::Kind::kName, Enclosed(']')};
    if (first == '\'' || first == '"')
      return {.kind = Token::Kind::kValue, .value = Enclosed(first)};
    if (first == '#') return Date();
    if (first == '?') return Parameter();
    // Must come before the test for words, since a digit is a word byte as well.
    if (IsDigit(first) || (first == '.' && IsDigit(At(1)))) return Number();
    if (IsWordByte(first)) {
      return {Token::Kind::kWord,
              Take(std::ranges::find_if_not(rest_, IsWordByte) - rest_.begin())};
    }
    for (const std::string_view symbol : kSymbols) {
      if (rest_.starts_with(symbol)) return {Token::Kind::kSymbol, Take(symbol.size())};
    }
    throw SyntaxError(fmt::format("'{}' is not expected", first));
  }

  // What lies before the closing character, which stands for itself where it is doubled.
  std::string Enclosed(char closing) {
    std::string text;
    Take(1);
    while (true) {
      // For 'it''s' this takes "it", finds a second quote behind the first, adds one quote and
      // goes round again for "s". Without a closing character it takes all the rest, and the next
      // Take comes back empty.
      text += Take(rest_.find(closing));
      if (Take(1).empty()) throw SyntaxError(fmt::format("a closing {} is missing", closing));
      if (At(0) != closing) return text;
      text += Take(1);
    }
  }

  Token Date() {
    const std::string text = Enclosed('#');
    const std::optional<DateTime> date = ParseDate(text);
    if (!date) throw SyntaxError(fmt::format("#{}# is not a date", text));
    return {.kind = Token::Kind::kValue, .value = *date};
  }

  Token Parameter() {
    if (parameters_.empty()) throw SyntaxError("there are too few parameters");
    Token token{.kind = Token::Kind::kValue, .value = parameters_.front()};
    parameters_ = parameters_.subspan(1);
    Take(1);
    return token;
  }

  Token Number() {
    size_t size = 1;
    const auto signs_exponent = [&] {
      // A sign belongs to the number only behind an e or E: "1e-5" is one number, but "1-5" is
      // three tokens.
      return (At(size) == '+' || At(size) == '-') && (At(size - 1) | 0x20) == 'e';
    };
    while (IsWordByte(At(size)) || At(size) == '.' || signs_exponent()) ++size;
    std::string text = Take(size);
    if (!ParseNumber(text)) throw SyntaxError(fmt::format("'{}' is not a number", text));
    return {Token::Kind::kNumber, std::move(text)};
  }

  char At(size_t offset) const { return offset < rest_.size() ? rest_[offset] : '\0'; }

  std::string Take(size_t size) {
    // substr stops at the end of the text, so callers may pass npos to take everything.
    std::string taken(rest_.substr(0, size));
    rest_.remove_prefix(taken.size());
    return taken;
  }

  std::string_view rest_;
  std::span<const Value> parameters_;
};

}  // namespace

bool Token::Is(std::string_view word_or_symbol) const {
  // A name in brackets matches no word, so [Order] can be a field where ORDER is a keyword.
  return (kind == Kind::kWord || kind == Kind::kSymbol) && EqualsNoCase(text, word_or_symbol);
}

std::vector<Token> Tokenize(const Sql& sql) { return Lexer(sql).Run(); }

Error SyntaxError(std::string_view problem) {
  return {kSyntaxError, fmt::format("Syntax error in query: {}.", problem)};
}

}  // namespace qv::db
