/*
 * Wraps SQLite's C handles in move-only owners and turns its result codes into Result values. A
 * Connection prepares Statements; these are bound by 1-based index, stepped, and read by 0-based
 * column while a row is current. Errors are read from the connection, so they must be fetched
 * before the next call on it. A Statement has to be destroyed before its Connection, because
 * sqlite3_close refuses to close while statements remain.
 */
#include "database/sqlite.hpp"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace ondalink::db {

namespace {

// The message is copied into the Error at once, as SQLite reuses its buffer. Without a handle,
// only the generic text for the code is available.
Error error_of(sqlite3* db, int code) {
  return Error{code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
}

Result<std::monostate> outcome(sqlite3* db, int code) {
  if (code == SQLITE_OK) return std::monostate{};
  return error_of(db, code);
}

}  // namespace

// Without the internal mutex, a connection must not be used by two threads at the same time.
Result<Connection> Connection::open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(file.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                       SQLITE_OPEN_NOMUTEX,
                                   nullptr);
  if (code != SQLITE_OK) {
    Error error = error_of(db, code);
    // A failed open usually still allocates a handle that has to be closed. The error is built
    // first because its message lives in that handle.
    sqlite3_close(db);
    return error;
  }
  return Connection(db);
}

// Leaves the source null, and closing a null handle does nothing, so the handle is released once.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() { sqlite3_close(db_); }

Result<std::monostate> Connection::execute(std::string_view sql) {
  auto statement = prepare(sql);
  if (!statement) return statement.error();
  for (;;) {
    switch (statement->step()) {
      case Statement::Step::Row: continue;
      case Statement::Step::Done: return std::monostate{};
      case Statement::Step::Error: return statement->last_error();
    }
  }
}

// Compiles only the first statement in the text; whatever follows it is ignored.
Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  // Empty text or a lone comment compiles successfully to a null statement, which is turned into
  // an error here so that a Statement returned from here has something to run.
  if (code != SQLITE_OK || statement == nullptr) {
    sqlite3_finalize(statement);
    return error_of(db_, code == SQLITE_OK ? SQLITE_MISUSE : code);
  }
  return Statement(statement, db_);
}

void Connection::set_busy_timeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

int Connection::changes() const { return sqlite3_changes(db_); }

Error Connection::last_error() const { return error_of(db_, sqlite3_errcode(db_)); }

// Only the statement handle is owned; the database pointer is borrowed for error messages and may
// stay in both objects.
Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    db_ = other.db_;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Result<std::monostate> Statement::bind(int index, std::int64_t value) {
  return outcome(db_, sqlite3_bind_int64(statement_, index, value));
}

Result<std::monostate> Statement::bind_unsigned(int index, std::uint64_t value) {
  // SQLite integers are signed: 9223372036854775807 passes, and one more would turn negative in
  // the cast below.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return Error{SQLITE_RANGE, "valeur hors des entiers SQLite : " + std::to_string(value)};
  }
  return bind(index, static_cast<std::int64_t>(value));
}

Result<std::monostate> Statement::bind(int index, std::string_view text) {
  // An empty view may point nowhere; SQLite would store that as NULL, not as text.
  const char* bytes = text.data() ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
  return outcome(db_, sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement::Step Statement::step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    // A busy database ends up here as well, as an Error and not as a reason to retry.
    default: return Step::Error;
  }
}

void Statement::reset() {
  sqlite3_reset(statement_);
  // Resetting alone keeps the old values; clearing makes a parameter that is not bound again NULL.
  sqlite3_clear_bindings(statement_);
}

Error Statement::last_error() const { return error_of(db_, sqlite3_errcode(db_)); }

std::optional<std::int64_t> Statement::integer(int column) const {
  // The type is checked first because SQLite would otherwise convert, reading the text "abc" as 0.
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Statement::integer_in(int column, std::int64_t min, std::int64_t max) const {
  const auto value = integer(column);
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

std::optional<std::string> Statement::text(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Asked for after the text, so that it gives the size of the UTF-8 form. Using the size also
  // keeps embedded zero bytes.
  const int size = sqlite3_column_bytes(statement_, column);
  return std::string(bytes ? bytes : "", static_cast<std::size_t>(size));
}

}  // namespace ondalink::db
