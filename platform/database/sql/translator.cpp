/*
 * Rewrites a statement of the engine's dialect for SQLite or a server in one walk over its tokens.
 * TranslateNext writes the pieces in their order, while texts, dates and parameters become
 * question marks with their values collected beside them. What a name means depends on its place:
 * levels_ holds the clause of each open parenthesis, and expects_table_ tells whether the next
 * name is a table. Before the walk, Run checks the verb and looks for a simple select of one
 * table; after it, CompletePlain decides whether that description holds.
 */
#include "platform/database/sql/translator.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/database/sql/lexer.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

// What the names in a part of a statement stand for.
enum class Clause { kSame, kFields, kTables, kCompared };

struct Keyword {
  std::string_view word;
  Clause opens = Clause::kSame;
};

// Outside brackets, a word in this list is taken for a name only directly behind a ".". Those
// without a clause leave the current one as it is.
constexpr Keyword kKeywords[] = {
    {"SELECT", Clause::kFields},
    {"SET", Clause::kFields},
    {"VALUES", Clause::kFields},
    {"FROM", Clause::kTables},
    {"JOIN", Clause::kTables},
    {"INTO", Clause::kTables},
    {"UPDATE", Clause::kTables},
    {"WHERE", Clause::kCompared},
    {"ON", Clause::kCompared},
    {"BY", Clause::kCompared},
    {"HAVING", Clause::kCompared},
    {"INSERT"},
    {"DELETE"},
    {"DISTINCT"},
    {"ALL"},
    {"AS"},
    {"AND"},
    {"OR"},
    {"NOT"},
    {"IN"},
    {"IS"},
    {"NULL"},
    {"BETWEEN"},
    {"EXISTS"},
    {"INNER"},
    {"LEFT"},
    {"RIGHT"},
    {"OUTER"},
    {"GROUP"},
    {"ORDER"},
    {"ASC"},
    {"DESC"},
    {"UNION"},
    {"LIKE"},
    {"MOD"},
    {"TRUE"},
    {"FALSE"},
};

// The names that begin with qv_ are those of sqlite/functions.cpp. A server's in braces are ODBC's
// portable ones; where there is none, only the engine has the function.
struct Function {
  std::string_view name, sqlite, server;
};

// Left is a keyword too; TranslateNext tells the two apart by the parenthesis behind it.
constexpr Function kFunctions[] = {
    {"UCase", "qv_ucase", "UPPER"},
    {"LCase", "qv_lcase", "LOWER"},
    {"Left", "qv_left", "{fn LEFT"},
    {"Right", "qv_right", "{fn RIGHT"},
    {"Mid", "substr", "{fn SUBSTRING"},
    {"Len", "length", "{fn LENGTH"},
    {"LTrim", "ltrim", "LTRIM"},
    {"RTrim", "rtrim", "RTRIM"},
    {"Trim", "trim", "TRIM"},
    {"Abs", "abs", "ABS"},
    {"Year", "qv_year", "{fn YEAR"},
    {"Month", "qv_month", "{fn MONTH"},
    {"Day", "qv_day", "{fn DAYOFMONTH"},
    {"Date", "qv_date", "{fn CURDATE"},
    {"Now", "qv_now", "{fn NOW"},
    {"Val", "qv_val", ""},
    {"IsNull", "qv_isnull", ""},
    {"IIf", "iif", ""},
    {"Count", "count", "COUNT"},
    {"Sum", "sum", "SUM"},
    {"Avg", "avg", "AVG"},
    {"Min", "min", "MIN"},
    {"Max", "max", "MAX"},
};

const Keyword* FindKeyword(const Token& token) {
  const auto found = std::ranges::find_if(kKeywords, [&](auto& k) { return token.Is(k.word); });
  return found == std::end(kKeywords) ? nullptr : found;
}

const Function* FindFunction(const Token& token) {
  const auto found = std::ranges::find_if(kFunctions, [&](auto& f) { return token.Is(f.name); });
  return found == std::end(kFunctions) ? nullptr : found;
}

bool IsName(const Token& token) {
  return token.kind == Token::Kind::kName ||
         (token.kind == Token::Kind::kWord && !FindKeyword(token));
}

std::string ServerPattern(std::string_view pattern) {
  std::string translated;
  for (const char c : pattern) {
    // The pattern "50%*" becomes "50!%%": the first percent sign is meant literally, and the
    // second stands for the star.
    if (c == '%' || c == '_' || c == '!') translated += '!';
    translated += c == '*' ? '%' : c == '?' ? '_' : c;
  }
  return translated;
}

class Translator {
 public:
  Translator(const Sql& sql, bool for_server, NameQuoter quote)
      : tokens_(Tokenize(sql)), for_server_(for_server), quote_(std::move(quote)) {}

  Translation Run(Verb verb) {
    CheckVerb(verb);
    // Taken from the tokens before the walk; the text from FROM on can be added only when the walk
    // has written it.
    std::optional<PlainSelect> plain = PlainHead();
    while (next_ < tokens_.size()) TranslateNext();
    if (plain && !result_.UsesOtherDatabases()) {
      plain->from = result_.text.substr(from_offset_);
      result_.plain = CompletePlain(std::move(*plain));
    }
    // This moves the result out, so a Translator serves for one Run.
    return std::move(result_);
  }

 private:
  // One level of parentheses.
  struct Level {
    Clause clause = Clause::kFields;
    std::string_view closing = ")";
  };

  const Token& At(size_t position) const {
    // Positions past the end give the empty end_ token, which matches no word, so callers can look
    // ahead without checking the length.
    return position < tokens_.size() ? tokens_[position] : end_;
  }
  const Token& Ahead(size_t distance = 0) const { return At(next_ + distance); }
  bool Accept(std::string_view word) { return Ahead().Is(word) && ++next_; }

  void Write(std::string_view text) {
    // The space keeps neighbours apart: "a--1" comes out with "- -", where "--" would begin a
    // comment.
    if (!result_.text.empty()) result_.text += ' ';
    result_.text += text;
  }

  void CheckVerb(Verb verb) const {
    const bool fits = verb == Verb::kSelect
                          ? At(0).Is("SELECT")
                          : At(0).Is("INSERT") || At(0).Is("UPDATE") || At(0).Is("DELETE");
    if (!fits) {
      throw SyntaxError(verb == Verb::kSelect ? "SELECT is expected"
                                              : "INSERT, UPDATE or DELETE is expected");
    }
    // A second writing verb, or an INTO that does not follow INSERT as in SELECT INTO, is refused
    // anywhere in the statement. Behind a "." such a word is a field's name and may stay.
    for (size_t i = 1; i < tokens_.size(); ++i) {
      const bool writes = At(i).Is("INSERT") || At(i).Is("UPDATE") || At(i).Is("DELETE") ||
                          (At(i).Is("INTO") && !At(i - 1).Is("INSERT"));
      if (writes && !At(i - 1).Is(".")) throw SyntaxError(At(i).text + " is not expected");
    }
  }

  // "SELECT fields FROM table", with nothing after it but a WHERE or an ORDER BY.
  std::optional<PlainSelect> PlainHead() const {
    if (!At(0).Is("SELECT")) return std::nullopt;
    PlainSelect plain;
    size_t i = 0;
    do {
      // At the start of each round, i is at SELECT or at a comma. For "SELECT t.a, b FROM t" it
      // goes from 0 to 3, the field a, then from the comma at 4 to 5, the field b.
      i += IsName(At(i + 1)) && At(i + 2).Is(".") ? 3 : 1;
      if (IsName(At(i))) {
        // Only a star that stands alone leaves the list empty, and an empty list means all fields.
        plain.fields.push_back(At(i).text);
      } else if (!At(i).Is("*") || !plain.fields.empty() || !At(i + 1).Is("FROM")) {
        return std::nullopt;
      }
    } while (At(++i).Is(","));
    if (!At(i).Is("FROM") || !IsName(At(i + 1))) return std::nullopt;
    plain.filtered = At(i + 2).Is("WHERE");
    // An alias, a join or a second table behind the first ends the search here.
    if (!plain.filtered && !At(i + 2).Is("ORDER") && i + 2 < tokens_.size()) return std::nullopt;
    return plain;
  }

  // None when the rest groups or unites rows, or orders them by a field's number.
  std::optional<PlainSelect> CompletePlain(PlainSelect plain) const {
    int depth = 0;
    for (size_t i = 1; i < tokens_.size(); ++i) {
      depth += At(i).Is("(") - At(i).Is(")");
      // What stands in parentheses, such as a subquery with its own GROUP BY, does not affect the
      // outer rows.
      if (depth > 0) continue;
      plain.ordered |= At(i).Is("ORDER");
      // The number in "ORDER BY 2" counts the fields of this select list, so it would mean
      // something else behind another list. Any number after ORDER outside parentheses is refused,
      // even in a calculation.
      const bool by_number = plain.ordered && At(i).kind == Token::Kind::kNumber;
      if (by_number || At(i).Is("GROUP") || At(i).Is("HAVING") || At(i).Is("UNION")) {
        return std::nullopt;
      }
    }
    return plain;
  }

  void TranslateNext() {
    const Token& token = tokens_[next_++];
    if (token.kind == Token::Kind::kNumber) return Write(token.text);
    if (token.kind == Token::Kind::kValue) return WriteParameter(token.value);
    if (token.kind == Token::Kind::kSymbol) return WriteSymbol(token);
    const Function* function = FindFunction(token);
    // The test for a function comes before that for a keyword, so Left(a, 1) is a call and LEFT
    // JOIN is not. Where a table is expected there is no call: in "INSERT INTO Date (a)", Date is
    // the table.
    if (function && Ahead().Is("(") && !expects_table_) return OpenCall(*function);
    if (token.Is("Exact") && Accept("(")) return OpenExact();
    if (const Keyword* keyword = FindKeyword(token)) return WriteKeyword(*keyword);
    expects_table_ ? WriteTable(token.text) : WriteField(token.text);
  }

  void WriteParameter(Value value) {
    // Values are added in the order in which their question marks are written, which ties the two
    // together.
    result_.parameters.push_back(std::move(value));
    Write("?");
  }

  void WriteSymbol(const Token& symbol) {
    const Clause clause = levels_.back().clause;
    if (symbol.Is("(")) {
      // Behind a table's name, as in "INSERT INTO t (a, b)", the parenthesis lists fields. Where a
      // table is still expected, as in "FROM (a INNER JOIN b", it holds tables.
      const bool lists_fields = clause == Clause::kTables && !expects_table_;
      levels_.push_back({lists_fields ? Clause::kFields : clause});
    } else if (symbol.Is(")")) {
      Write(levels_.back().closing);
      // Brings back the clause that was in force before the parenthesis. The first level stays,
      // because Tokenize lets only balanced parentheses through.
      return levels_.pop_back();
    } else if (symbol.Is(",")) {
      expects_table_ = clause == Clause::kTables;
    } else if (symbol.Is("&")) {
      return Write("||");
    } else if (symbol.Is("/")) {
      // So 7 / 2 becomes 7 * 1.0 / 2, which is 3.5 and not 3.
      return Write("* 1.0 /");  // whole numbers do not divide as whole numbers
    } else if ((symbol.Is("=") || symbol.Is("<>")) && clause == Clause::kCompared &&
               Accept("TRUE")) {
      // "a = TRUE" becomes "a <> 0", and "a <> TRUE" becomes "a = 0". This is limited to
      // comparisons, since the same "=" after SET assigns a value.
      Write(symbol.Is("=") ? "<>" : "=");  // other programs store 1 for True
      return WriteTruth(false);
    }
    Write(symbol.text);
  }

  // In quotes, a server takes it for a number or for a truth value, whichever it needs.
  void WriteTruth(bool truth) {
    Write(for_server_ ? (truth ? "'1'" : "'0'") : (truth ? "-1" : "0"));
  }

  void OpenCall(const Function& function) {
    const std::string_view name = for_server_ ? function.server : function.sqlite;
    if (name.empty()) throw SyntaxError(fmt::format("the server has no {}()", function.name));
    // Arguments keep the clause around the call, so a field compared through a function still gets
    // its collation. A name in braces needs the brace closed again behind the parenthesis.
    levels_.push_back({levels_.back().clause, name.starts_with('{') ? ")}" : ")"});
    Write(fmt::format("{}(", name));
    // The opening parenthesis is already written and has its level, so WriteSymbol must not see
    // it.
    ++next_;
  }

  // A server compares by its own rules.
  void OpenExact() {
    // The outer collation prevails over the one that WriteField gives a field inside.
    levels_.push_back({levels_.back().clause, for_server_ ? ")" : ") COLLATE BINARY"});
    Write("(");
  }

  void WriteKeyword(const Keyword& keyword) {
    const std::string_view word = keyword.word;
    if (word == "TRUE" || word == "FALSE") return WriteTruth(word == "TRUE");
    if (word == "MOD") return Write("%");
    if (word == "LIKE") return WriteLike();
    // The dialect allows "DELETE * FROM"; the star is dropped.
    if (word == "DELETE") Accept("*");
    // Only the first FROM counts. PlainHead lets no subquery stand before it, so in a plain select
    // it is the outer one.
    if (word == "FROM" && from_offset_ == 0) from_offset_ = result_.text.size();
    if (keyword.opens != Clause::kSame) {
      levels_.back().clause = keyword.opens;
      expects_table_ = keyword.opens == Clause::kTables;
    }
    Write(word);
  }

  void WriteLike() {
    if (!for_server_) return Write("REGEXP");  // the one operator that SQLite leaves to us
    // The pattern has to be rewritten here, so its text must be known now, whether written out or
    // given as a parameter.
    if (!Ahead().value.IsText()) throw SyntaxError("a text is expected after Like");
    Write("LIKE");
    WriteParameter(ServerPattern(tokens_[next_++].value.text()));
    Write("ESCAPE '!'");
  }

  void WriteTable(const std::string& table) {
    expects_table_ = false;
    TableUse use{.name = table, .table = table};
    // "Songs IN 'file' 'connect'" names a table of another database. Both texts are consumed here
    // and go into the TableUse, not into the statement.
    if (Ahead().Is("IN") && Ahead(1).value.IsText()) {
      use.file = Ahead(1).value.text();
      next_ += 2;
      if (Ahead().value.IsText()) use.connect = tokens_[next_++].value.text();
      // The target of an insert often has the name of its source.
      if (At(0).Is("INSERT") && result_.tables.empty()) use.name += " (elsewhere)";
    }
    Write(quote_(use.name, NameKind::kTable));
    result_.tables.push_back(std::move(use));
  }

  void WriteField(const std::string& first) {
    std::string name = quote_(first, Ahead().Is(".") ? NameKind::kTable : NameKind::kField);
    if (Ahead().Is("(")) throw SyntaxError(fmt::format("there is no function {}()", first));
    if (Accept(".")) {
      const Token& field = Ahead();
      // A text, a date or the end of the statement has no token text and is refused. A keyword is
      // accepted, so t.Order needs no brackets.
      if (field.text.empty()) throw SyntaxError("a field is expected after '.'");
      name += "." + (field.Is("*") ? field.text : quote_(field.text, NameKind::kField));
      ++next_;
    }
    Write(name);
    if (!for_server_ && levels_.back().clause == Clause::kCompared) {
      Write(fmt::format("COLLATE {}", DateFollows() ? kDateCollation : kTextCollation));
    }
  }

  bool DateFollows() const {
    // Looks past the operator: one token for "> #date#", two for "NOT BETWEEN #date#", and one
    // more where IN opens a parenthesis.
    size_t distance = Ahead().Is("NOT") ? 2 : 1;
    if (Ahead(distance).Is("(")) ++distance;
    return Ahead(distance).value.IsDate();
  }

  const std::vector<Token> tokens_;
  const Token end_{};
  const bool for_server_;
  const NameQuoter quote_;
  size_t next_ = 0;
  // Starts with one level for what is outside all parentheses, so back() has something to return
  // from the first token on.
  std::vector<Level> levels_{1};
  bool expects_table_ = false;
  size_t from_offset_ = 0;
  Translation result_;
};

}  // namespace

bool Translation::UsesOtherDatabases() const {
  return std::ranges::any_of(tables, [](const TableUse& use) { return !use.file.empty(); });
}

Translation TranslateForSqlite(const Sql& sql, Verb verb) {
  const auto quote = [](std::string_view name, NameKind) { return SqliteName(name); };
  return Translator(sql, /*for_server=*/false, quote).Run(verb);
}

Translation TranslateForServer(const Sql& sql, Verb verb, const NameQuoter& quote) {
  return Translator(sql, /*for_server=*/true, quote).Run(verb);
}

std::string Marks(size_t parameters) {
  // Marks(3) gives "?, ?, ?".
  return Join(std::vector<std::string>(parameters, "?"), ", ");
}

std::string Enclose(std::string_view text, std::string_view mark) {
  // A mark inside the text is doubled so that it does not end the text early: with ' as the mark,
  // it's becomes 'it''s'.
  return fmt::format("{0}{1}{0}", mark, ReplaceAll(text, mark, fmt::format("{0}{0}", mark)));
}

}  // namespace qv::db
