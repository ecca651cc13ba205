#include "platform/database/sqlite/index_seeker.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/database/errors.h"
#include "platform/database/sqlite/spellings.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/guards.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {

IndexSeeker::IndexSeeker(Connection& connection, const Layout& layout, size_t index)
    : connection_(connection), layout_(layout), terms_(layout.indexes[index]), order_(terms_) {
  order_.insert(order_.end(), layout.key.begin(), layout.key.end());
}

Statement* IndexSeeker::Find(std::span<const Value> keys) {
  if (keys.empty() || keys.size() > std::min(terms_.size(), kMaxSeekKeys)) {
    throw Error(kInvalidArgument, fmt::format("The index of '{}' can't be sought with {} keys.",
                                              layout_.def.name, keys.size()));
  }
  keys_.resize(keys.size());
  bool has_other_spellings = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    TakeKey(i, keys[i]);
    has_other_spellings |= MayBeSpeltOtherwise(i);
  }
  Statement* found = FindExactly();
  return found || !has_other_spellings ? found : FindSpeltOtherwise(0);
}

// A key is not rounded or refused for its size as a value is: it just finds nothing.
void IndexSeeker::TakeKey(size_t position, const Value& key) {
  const FieldDef& field = layout_.def.fields[terms_[position].field];
  Value& taken = keys_[position];
  const bool is_plain_number =
      IsNumeric(field.type) && field.type != FieldType::kYesNo && field.type != FieldType::kSingle;
  if (key.IsText() && field.type == FieldType::kText) {
    taken = key;
  } else if (!is_plain_number || key.IsMissing() || (key.IsText() && IsBlank(key.text()))) {
    Coerce(key, {.name = field.name, .type = field.type}, taken);
  } else if (key.IsText()) {
    const std::optional<int64_t> whole = ParseInteger(key.text());
    whole ? taken.SetInteger(*whole) : taken.SetReal(key.ToNumber());
  } else {
    taken = key.IsNumber() ? key : key.ToNumber();
  }
}

bool IndexSeeker::MayBeSpeltOtherwise(size_t position) const {
  const Value& key = keys_[position];
  const Term& term = terms_[position];
  if (key.IsText()) return term.collation != "NOCASE" || !IsAscii(key.text());
  return key.IsDate() || layout_.def.fields[term.field].type == FieldType::kYesNo;
}

Statement* IndexSeeker::FindExactly() {
  Statement& finder = finders_[keys_.size()];
  if (!finder) {
    finder = Statement(connection_, fmt::format("{} WHERE {} {}", SelectRecords(layout_),
                                                Equalities(keys_.size()), OrderBy(order_)));
  }
  finder.Bind(0, keys_);
  return finder.Step() ? &finder : nullptr;
}

Statement* IndexSeeker::FindSpeltOtherwise(size_t position) {
  if (position == keys_.size()) return FindExactly();
  if (!MayBeSpeltOtherwise(position)) return FindSpeltOtherwise(position + 1);
  const Value given = keys_[position];
  for (const Value& spelling : StoredSpellings(position)) {
    keys_[position] = spelling;
    if (Statement* found = FindSpeltOtherwise(position + 1)) return found;
  }
  keys_[position] = given;
  return nullptr;
}

// The values equal to the key that another program may have stored.
std::vector<Value> IndexSeeker::StoredSpellings(size_t position) {
  const Value& key = keys_[position];
  if (key.IsDate()) {
    return {key, FormatDate(key.date(), "yyyy-mm-dd hh:nn:ss"),
            FormatDate(key.date(), "yyyy-mm-ddThh:nn:ss")};
  }
  if (!key.IsText()) return {key, key == Value(true) ? Value(1) : key};
  std::vector<Value> spellings = StoredCases(position);
  if (layout_.columns[terms_[position].field].untyped && ParseNumber(key.text())) {
    const std::optional<int64_t> whole = ParseInteger(key.text());
    spellings.push_back(whole ? Value(*whole) : Value(key.ToNumber()));
  }
  return spellings;
}

// Leaps between the spellings of the key and the entries of the index, so it takes a few probes
// however many spellings there are.
std::vector<Value> IndexSeeker::StoredCases(size_t position) {
  const Term& term = terms_[position];
  const Value& key = keys_[position];
  const Spellings spellings(key.text(), term.collation == "NOCASE");
  if (spellings.IsOnlyOne()) return {key};

  Statement& probe = probes_[position];
  if (!probe) {
    probe = Statement(connection_,
                      fmt::format("SELECT {0} FROM {1} WHERE {2} AND {0} >= ? ORDER BY {0}",
                                  term.Collated(), layout_.name, Equalities(position)));
  }
  std::vector<Value> found;
  for (std::optional<std::string> next = spellings.First();;) {
    if (!next) break;
    const Value lowest = *next;
    const ScopeExit reset([&] { probe.Reset(); });
    probe.Bind(0, std::span(keys_).first(position));
    probe.Bind(static_cast<int>(position), lowest);
    if (!probe.Step()) break;
    const Value stored = probe.Get(0);
    if (!stored.IsText()) break;
    if (EqualsNoCase(stored.text(), key.text())) found.push_back(stored);
    next = spellings.FirstAfter(stored.text());
    if (next <= lowest.text()) break;  // the file has an order of its own, as UTF-16 gives
  }
  return found;
}

std::string IndexSeeker::Equalities(size_t count) const {
  std::string equalities = "1";
  for (size_t i = 0; i < count; ++i) equalities += fmt::format(" AND {} = ?", terms_[i].Collated());
  return equalities;
}

}  // namespace qv::db
