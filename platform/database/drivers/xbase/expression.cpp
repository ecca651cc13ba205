/*
 * Compiles the text of an index key or filter into nested closures that take a row and give a
 * Datum. Tokens cuts up the whole text first, then Parser goes down through the levels of binding,
 * and Apply picks each operation by its name and the types of its arguments. Names and types are
 * thus settled once, and evaluating a row only runs the closures. They copy the fields they need
 * but point to the code page, which must outlive them.
 */
#include "platform/database/drivers/xbase/expression.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/database/drivers/directory/day_numbers.h"
#include "platform/database/drivers/directory/failures.h"
#include "platform/database/drivers/xbase/dbf_values.h"
#include "platform/database/drivers/xbase/operations.h"
#include "platform/system/number.h"
#include "platform/system/text.h"
#include "platform/system/value.h"

namespace qv::db::xbase {
namespace {

struct Spelling {
  std::string_view written;
  // A sign with one spelling means itself; the others are reduced to one form, so that the parser
  // knows a single sign for unequal and one for not.
  std::string_view means = written;
};

// Longer ones first. Any other sign is a token of one character.
constexpr Spelling kSigns[] = {
    {".AND."}, {".OR."}, {".NOT."}, {".T."},      {".F."},     {"->"},         {"=="},
    {"<>"},    {"<="},   {">="},    {"!=", "<>"}, {"#", "<>"}, {"!", ".NOT."},
};

// The operators between two operands, from those that bind least.
constexpr std::array<std::string_view, 8> kLevels[] = {
    {".OR."}, {".AND."}, {"=", "==", "<>", "<", "<=", ">", ">=", "$"}, {"+", "-"}, {"*"}};
// .NOT. is read at this level, so it takes in a whole comparison but stops before .AND. and .OR.
constexpr size_t kComparisonLevel = 2;

bool IsNameCharacter(unsigned char c) {
  // Bytes from 0x80 up can be letters of the code page. The parameter is unsigned so that they
  // don't compare as negative.
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c >= 0x80;
}

// A quoted text comes out behind one double quote; names and signs come out in upper case.
std::string PopToken(std::string_view& text, const CodePage& code_page) {
  const auto pop = [&text](size_t count) {
    const std::string_view taken = text.substr(0, count);
    text.remove_prefix(taken.size());
    return taken;
  };
  const char first = text.front();
  if (first == '"' || first == '\'' || first == '[') {
    // Only the sign that opened the text closes it, so an apostrophe may stand between double
    // quotes. For 'ab' the end is at 3: four characters are popped and the middle two kept. The
    // double quote put in front tells Operand that this is text and not a name.
    const size_t end = text.find(first == '[' ? ']' : first, 1);
    if (end != text.npos) return '"' + std::string(pop(end + 1).substr(1, end - 1));
    pop(1);
    return "?";
  }
  for (const auto& [written, means] : kSigns) {
    if (!StartsWithNoCase(text, written)) continue;
    pop(written.size());
    return std::string(means);
  }
  size_t end = 1;
  const auto is_point = [&] {
    // A point belongs to a number only with a digit after it: 1.5 is one token, but 1.AND. gives 1
    // and then .AND.
    return IsDigit(first) && text[end] == '.' && end + 1 < text.size() && IsDigit(text[end + 1]);
  };
  while (IsNameCharacter(first) && end < text.size() &&
         (IsNameCharacter(text[end]) || is_point())) {
    ++end;
  }
  // The text is decoded first, so that letters beyond ASCII get their capitals too.
  return Upper(code_page.Decode(pop(end)));
}

// CUST->NAME leaves the single token NAME.
std::vector<std::string> Tokens(std::string_view text, const CodePage& code_page) {
  std::vector<std::string> tokens;
  while (!(text = TrimLeft(text)).empty()) {
    tokens.push_back(PopToken(text, code_page));
    // An index can be of one table only, so the alias before a field says nothing.
    if (tokens.back() == "->" && tokens.size() > 1) tokens.resize(tokens.size() - 2);
  }
  return tokens;
}

Expression Constant(DataType type, Datum datum) {
  return {type, [datum = std::move(datum)](const Row&) { return datum; }};
}

Expression FieldValue(const DbfField& field, const CodePage& code_page) {
  if (field.type == 'C') {
    // Text keeps the code page's bytes and its full width: "ABC" in a field of 10 gives ten bytes,
    // seven of them blanks.
    return {DataType::kText,
            [field](const Row& row) { return Datum{std::string(field.In(row.bytes))}; }};
  }
  Expect(!field.is_memo(), "A memo is no key.");
  const FieldType stored = field.def().type;
  const DataType type = stored == FieldType::kDate    ? DataType::kDate
                        : stored == FieldType::kYesNo ? DataType::kLogical
                                                      : DataType::kNumber;
  return {type, [field, type, &code_page](const Row& row) -> Datum {
            Value value;
            DecodeValue(field, code_page, row.bytes, value);
            // A date becomes its day number, so dates compare and add up as numbers do.
            if (value.IsDate()) return {.number = 1.0 * DayNumber(value.date(), Calendar::kJulian)};
            // DecodeValue gives -1 for true, and the sign is turned so that it equals the constant
            // .T., which is 1.
            return {.number = type == DataType::kLogical ? -value.ToNumber() : value.ToNumber()};
          }};
}

// Throws kInvalidFileFormat for what it does not understand.
class Parser {
 public:
  Parser(std::string_view text, const DbfLayout& layout)
      : layout_(layout), tokens_(Tokens(text, *layout.code_page)) {}

  Expression Whole() {
    Expression expression = Level(0);
    // Without this, text such as A B would pass as plain A.
    Expect(next_ == tokens_.size(), "The expression goes on after its end.");
    return expression;
  }

 private:
  std::string_view Peek() const {
    // An empty token stands for the end, so callers need no test of the position.
    return next_ < tokens_.size() ? tokens_[next_] : std::string_view();
  }

  bool Accept(std::string_view token) {
    const bool found = Peek() == token;
    next_ += found;
    return found;
  }

  // Each level reads its operands from the next one, which binds more tightly. In A + B * 2 the
  // level of + reads A, then asks the level of * for the right side and gets B * 2 as one operand.
  // The loop groups from the left, so 10 - 4 - 3 is 3.
  Expression Level(size_t level) {
    if (level == std::size(kLevels)) return Operand();
    if (level == kComparisonLevel && Accept(".NOT.")) return Apply(".NOT.", {Level(level)});
    Expression left = Level(level + 1);
    // The unused places in each row of kLevels are empty strings, which the empty token at the end
    // of the text would match.
    while (!Peek().empty() && std::ranges::count(kLevels[level], Peek()) > 0) {
      const std::string& sign = tokens_[next_++];
      left = Apply(sign, {std::move(left), Level(level + 1)});
    }
    return left;
  }

  Expression Operand() {
    Expect(!Peek().empty(), "The expression ends too soon.");
    const std::string& token = tokens_[next_++];
    // A minus in front takes just the next operand, so -A * B is (-A) * B. Apply tells it from
    // subtraction by its single argument.
    if (token == "-") return Apply(token, {Operand()});
    if (token == "(") return Closed(Level(0));
    if (token == ".T." || token == ".F.") {
      return Constant(DataType::kLogical, {.number = token == ".T." ? 1.0 : 0.0});
    }
    if (token.front() == '"') return Constant(DataType::kText, {token.substr(1)});
    if (IsDigit(token.front())) return Constant(DataType::kNumber, {.number = Val(token)});
    // The parenthesis decides before any field is looked up, so a field may share its name with a
    // function.
    if (Accept("(")) return Closed(Apply(token, Arguments()));
    const DbfField* field = layout_.Find(token);
    Expect(field != nullptr, "There is no such field.");
    return FieldValue(*field, *layout_.code_page);
  }

  Expression Closed(Expression inner) {
    Expect(Accept(")"), "A parenthesis is not closed.");
    return inner;
  }

  std::vector<Expression> Arguments() {
    std::vector<Expression> arguments;
    // The closing parenthesis is left for Closed to take.
    if (Peek() == ")") return arguments;
    do {
      arguments.push_back(Level(0));
    } while (Accept(","));
    return arguments;
  }

  Expression Apply(std::string_view name, std::vector<Expression> arguments) const {
    std::string takes;
    // One character for each argument's type, in order, makes the key by which forms of the same
    // name are told apart.
    for (const Expression& argument : arguments) takes += static_cast<char>(argument.type);
    const Operation* operation = FindOperation(name, takes);
    Expect(operation != nullptr, "There is no such function.");
    return {static_cast<DataType>(operation->gives), [operation, arguments = std::move(arguments),
                                                      page = layout_.code_page](const Row& row) {
              // All arguments are evaluated before the operation runs, so the right side of .AND.
              // is worked out even when the left is false. There is room for three.
              std::array<Datum, 3> values;
              for (size_t i = 0; i < arguments.size(); ++i)
                values.at(i) = arguments[i].evaluate(row);
              return operation->apply({{values.data(), arguments.size()}, row, *page});
            }};
  }

  const DbfLayout& layout_;
  std::vector<std::string> tokens_;
  size_t next_ = 0;
};

}  // namespace

// Each misfit found while parsing ends as nullopt. Evaluating can still throw later, when a
// field's bytes are damaged, which is why BelongsTo wraps it in ReadingFile.
std::optional<Expression> Compile(std::string_view text, const DbfLayout& layout) {
  try {
    return Parser(text, layout).Whole();
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Works on the tokens alone, so it also answers for text that Compile refuses. Each field is named
// once, in the order in which it first appears, and a name before a parenthesis is passed over, as
// in Operand.
std::vector<std::string> FieldsNamedIn(std::string_view text, const DbfLayout& layout) {
  const std::vector<std::string> tokens = Tokens(text, *layout.code_page);
  std::vector<std::string> names;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const DbfField* field = layout.Find(tokens[i]);
    const bool is_function = i + 1 < tokens.size() && tokens[i + 1] == "(";
    if (field && !field->is_memo() && !is_function && std::ranges::count(names, field->name) == 0) {
      names.push_back(field->name);
    }
  }
  return names;
}

}  // namespace qv::db::xbase
