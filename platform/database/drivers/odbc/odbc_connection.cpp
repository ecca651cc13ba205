#include "platform/database/drivers/odbc/odbc_connection.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/database/errors.h"
#include "platform/database/sql/translator.h"
#include "platform/system/bytes.h"
#include "platform/system/encoding.h"
#include "platform/system/error.h"
#include "platform/system/text.h"

namespace qv::db {
namespace {

constexpr size_t kWritesInBatch = 250;

struct Failure {
  std::string_view state;    // how the SQLSTATE begins
  std::string_view message;  // for the drivers that have one state for many failures
  int number;
};

constexpr Failure kFailures[] = {
    {"28", "*", kLoginRefused},
    {"08", "*authentication failed*", kLoginRefused},
    {"08", "*no password supplied*", kLoginRefused},
    {"08", "*role * does not exist*", kLoginRefused},
    {"08", "*pg_hba.conf*", kLoginRefused},
    {"08", "*not permitted to log in*", kLoginRefused},
    {"IM002", "*", kDatabaseNotFound},
    {"23505", "*", kDuplicateKey},
    {"23502", "*", kNullKey},
    {"23000", "*duplicate*", kDuplicateKey},
    {"23000", "*unique*", kDuplicateKey},
    {"23000", "*null*", kNullKey},
    {"23", "*", kRuleViolated},
    {"HY000", "*UNIQUE constraint failed*", kDuplicateKey},
    {"HY000", "*NOT NULL constraint failed*", kNullKey},
    {"22001", "*", kFieldTooSmall},
    {"22003", "*", kOverflow},
    {"22", "*", kTypeMismatch},
    {"", "*", kOdbcFailed},
};

template <size_t kSize>
std::string TextIn(const std::array<SQLCHAR, kSize>& buffer) {
  return std::string(UpToZero({reinterpret_cast<const char*>(buffer.data()), kSize}));
}

SQLHENV OfVersion3(const OdbcHandle& environment) {
  SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return environment.get();
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
    throw Error(kOdbcFailed, "ODBC--call failed. The connection is no longer usable.");
  }
}

OdbcConnection::OdbcConnection(const std::vector<ConnectItem>& items, bool read_only)
    : connection_(SQL_HANDLE_DBC, OfVersion3(environment_)), read_only_(read_only) {
  std::string connect;
  for (const ConnectItem& item : items) {
    connect += fmt::format("{}={};", item.key, item.value);
    if (IsPasswordKey(item.key) && !item.value.empty()) passwords_.push_back(Unbraced(item.value));
  }
  Check(SQLDriverConnect(handle(), nullptr, OdbcText(connect), SQL_NTS, nullptr, 0, nullptr,
                         SQL_DRIVER_NOPROMPT),
        connection_);

  std::array<SQLCHAR, 8> mark{};
  SQLGetInfo(handle(), SQL_IDENTIFIER_QUOTE_CHAR, mark.data(), mark.size(), nullptr);
  quote_mark_ = IsBlank(TextIn(mark)) ? "\"" : TextIn(mark);

  std::array<SQLCHAR, 64> server{};
  SQLGetInfo(handle(), SQL_DBMS_NAME, server.data(), server.size(), nullptr);
  failure_aborts_transaction_ = TextIn(server) == "PostgreSQL";

  const OdbcHandle types(SQL_HANDLE_STMT, handle());
  is_wide_ = SQL_SUCCEEDED(SQLGetTypeInfo(types.get(), SQL_WVARCHAR)) &&
             SQL_SUCCEEDED(SQLFetch(types.get()));
}

OdbcConnection::~OdbcConnection() {
  batch_.reset();
  if (started_ > 0) SQLEndTran(SQL_HANDLE_DBC, handle(), SQL_ROLLBACK);
  SQLDisconnect(handle());
}

std::string OdbcConnection::Quote(std::string_view name) const {
  return Enclose(name, quote_mark_);
}

void OdbcConnection::Run(const std::string& statement) {
  const OdbcHandle direct(SQL_HANDLE_STMT, handle());
  Check(SQLExecDirect(direct.get(), OdbcText(statement), SQL_NTS), direct);
}

void OdbcConnection::Commit() {
  if (started_ == depth_) {
    RequireTransactionIntact();
    batch_.reset();
    if (started_ == 1) {
      Check(SQLEndTran(SQL_HANDLE_DBC, handle(), SQL_COMMIT), connection_);
      RequireConnectionAlive();
      SetAutoCommit(true);
    } else {
      Run(fmt::format("RELEASE SAVEPOINT level{}", started_));
    }
    --started_;
  }
  --depth_;
}

void OdbcConnection::Rollback() {
  if (started_ < depth_--) return;
  batch_.reset();
  if (--started_ > 0) {
    if (!transaction_lost_) Run(fmt::format("ROLLBACK TO SAVEPOINT level{}", started_ + 1));
    return;
  }
  // A server that has gone away has rolled back already.
  const SQLRETURN result = SQLEndTran(SQL_HANDLE_DBC, handle(), SQL_ROLLBACK);
  if (!std::exchange(transaction_lost_, false)) Check(result, connection_);
  if (SQL_SUCCEEDED(result)) SetAutoCommit(true);
}

void OdbcConnection::BeforeWrite() {
  EndBatch();
  StartLevels();
}

// Where a refused record aborts the transaction, a savepoint before each would double the round
// trips. So there is one for a batch, whose accepted records are written again after a refusal.
int64_t OdbcConnection::WriteRecords(RecordWrite write) {
  if (batch_ && (batch_->size() >= kWritesInBatch || started_ < depth_)) EndBatch();
  StartLevels();
  if (!failure_aborts_transaction_ || started_ == 0) return write();
  if (!batch_) {
    Run("SAVEPOINT batch");
    batch_.emplace();
  }
  try {
    const int64_t written = write();
    batch_->push_back(std::move(write));
    return written;
  } catch (const Error& error) {
    if (error.number() != kOdbcFailed) RepeatBatch();
    throw;
  }
}

void OdbcConnection::RepeatBatch() {
  Run("ROLLBACK TO SAVEPOINT batch");
  for (const RecordWrite& write : *batch_) write();
  transaction_lost_ = false;
  EndBatch();
}

void OdbcConnection::EndBatch() {
  if (std::exchange(batch_, std::nullopt) && !transaction_lost_) Run("RELEASE SAVEPOINT batch");
}

void OdbcConnection::StartLevels() {
  if (read_only_) throw ReadOnly("ODBC");
  RequireTransactionIntact();
  for (; started_ < depth_; ++started_) {
    started_ == 0 ? SetAutoCommit(false) : Run(fmt::format("SAVEPOINT level{}", started_ + 1));
  }
}

void OdbcConnection::Check(SQLRETURN result, const OdbcHandle& source) {
  if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA) return;
  std::array<SQLCHAR, 6> state_buffer{};
  std::array<SQLCHAR, 1024> message_buffer{};
  SQLINTEGER native = 0;
  SQLSMALLINT size = 0;
  SQLGetDiagRec(source.type(), source.get(), 1, state_buffer.data(), &native, message_buffer.data(),
                message_buffer.size(), &size);
  const std::string state = TextIn(state_buffer);
  std::string message = ReplaceAll(DecodeText(TextIn(message_buffer)), "\n", " ");

  const Failure& failure = *std::ranges::find_if(kFailures, [&](const Failure& each) {
    return state.starts_with(each.state) && MatchesWildcard(message, each.message);
  });
  // After a failure that is no plain refusal nobody can tell what is left of the transaction, and a
  // driver may even report the commit as done to a server that is gone.
  transaction_lost_ |=
      started_ > 0 && (failure_aborts_transaction_ || failure.number == kOdbcFailed);

  for (const std::string& password : passwords_)
    message = ReplaceAllNoCase(message, password, "***");
  throw Error(failure.number, fmt::format("ODBC--call failed. {} (#{})", Trim(message), state));
}

void OdbcConnection::SetAutoCommit(bool on) {
  const uintptr_t mode = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  Check(SQLSetConnectAttr(handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0),
        connection_);
}

// A driver that finds its server gone without a word may answer a commit with success though it
// never sent it, and only the state of its connection tells. Whether the server committed is then
// unknown, which is a failure: a source's deletes must not follow.
void OdbcConnection::RequireConnectionAlive() {
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (SQL_SUCCEEDED(SQLGetConnectAttr(handle(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
      dead == SQL_CD_TRUE) {
    transaction_lost_ = true;
    throw Error(kOdbcFailed,
                "ODBC--call failed. The connection to the server was lost while the transaction "
                "was committed.");
  }
}

// Going on would commit the later records without the earlier ones.
void OdbcConnection::RequireTransactionIntact() const {
  if (transaction_lost_)
    throw Error(kOdbcFailed, "ODBC--call failed. The transaction ended with an earlier failure.");
}

}  // namespace qv::db
