#include "platform/database/sqlite/functions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/database/sql/translator.h"
#include "platform/database/sqlite/values.h"
#include "platform/system/date_time.h"
#include "platform/system/number.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

using Arguments = std::array<Value, 2>;

struct Function {
  const char* name;
  int arguments;
  Value (*compute)(const Arguments& a);
  bool takes_null = false;  // otherwise a null argument makes the result null
};

size_t Count(const Value& value) { return std::max<int64_t>(value.ToInteger(), 0); }

constexpr Function kFunctions[] = {
    {"qv_ucase", 1, [](const Arguments& a) -> Value { return Upper(a[0].ToText()); }},
    {"qv_lcase", 1, [](const Arguments& a) -> Value { return Lower(a[0].ToText()); }},
    {"qv_left", 2, [](const Arguments& a) -> Value { return Left(a[0].ToText(), Count(a[1])); }},
    {"qv_right", 2, [](const Arguments& a) -> Value { return Right(a[0].ToText(), Count(a[1])); }},
    {"qv_val", 1, [](const Arguments& a) -> Value { return Val(a[0].ToText()); }},
    {"qv_year", 1, [](const Arguments& a) -> Value { return a[0].ToDate().Civil().year; }},
    {"qv_month", 1, [](const Arguments& a) -> Value { return a[0].ToDate().Civil().month; }},
    {"qv_day", 1, [](const Arguments& a) -> Value { return a[0].ToDate().Civil().day; }},
    {"qv_date", 0, [](const Arguments&) -> Value { return DateTime::Now().DatePart(); }},
    {"qv_now", 0, [](const Arguments&) -> Value { return DateTime::Now(); }},
    {"qv_isnull", 1, [](const Arguments& a) -> Value { return a[0].IsNull(); }, true},
    {"regexp", 2,
     [](const Arguments& a) -> Value { return MatchesWildcard(a[1].ToText(), a[0].ToText()); }},
};

template <size_t kIndex>
void Call(sqlite3_context* context, int count, sqlite3_value** given) {
  constexpr const Function& function = kFunctions[kIndex];
  const int result = static_cast<Connection*>(sqlite3_user_data(context))->Guard([&] {
    Arguments arguments;
    for (int i = 0; i < count; ++i) ReadValue(given[i], FieldType::kNone, arguments[i]);
    if (function.takes_null || std::ranges::none_of(arguments, &Value::IsNull)) {
      Answer(context, function.compute(arguments));
    }
  });
  if (result != SQLITE_OK) sqlite3_result_error_code(context, result);
}

template <size_t... kIndex>
void AddFunctions(Connection& connection, std::index_sequence<kIndex...>) {
  (connection.Check(sqlite3_create_function(connection.handle(), kFunctions[kIndex].name,
                                            kFunctions[kIndex].arguments, SQLITE_UTF8, &connection,
                                            Call<kIndex>, nullptr, nullptr)),
   ...);
}

// Other programs spell one date in several ways: with a "T", or with a time of zero.
int CompareDates(std::string_view a, std::string_view b) {
  const auto first = StoredDate(a), second = StoredDate(b);
  return first && second ? Compare(*first, *second) : a.compare(b);
}

template <int (*kCompare)(std::string_view, std::string_view)>
void AddCollation(Connection& connection, const char* name) {
  const auto compare = [](void*, int a_size, const void* a, int b_size, const void* b) {
    return kCompare({static_cast<const char*>(a), static_cast<size_t>(a_size)},
                    {static_cast<const char*>(b), static_cast<size_t>(b_size)});
  };
  connection.Check(
      sqlite3_create_collation(connection.handle(), name, SQLITE_UTF8, nullptr, compare));
}

}  // namespace

void AddDialectFunctions(Connection& connection) {
  AddFunctions(connection, std::make_index_sequence<std::size(kFunctions)>());
  AddCollation<CompareNoCase>(connection, kTextCollation);
  AddCollation<CompareDates>(connection, kDateCollation);
}

}  // namespace qv::db
