#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "database/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ondalink::db {

class Statement;

// One open SQLite connection, closed when it goes.
class Connection {
 public:
  // Opens (creating it when missing) read-write, with URI names and no internal mutex.
  static Result<Connection> open(const std::filesystem::path& file);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one statement without parameters, discarding any rows.
  Result<std::monostate> execute(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  void set_busy_timeout(int milliseconds);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  Error last_error() const;

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A prepared statement with numbered parameters (?1, ?2, …).
class Statement {
 public:
  enum class Step { Row, Done, Error };

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Result<std::monostate> bind(int index, std::int64_t value);
  // Fails with a conversion error for values above the largest SQLite integer.
  Result<std::monostate> bind_unsigned(int index, std::uint64_t value);
  Result<std::monostate> bind(int index, std::string_view text);

  Step step();
  void reset();
  Error last_error() const;

  // Typed column reads of the current row: nothing for NULL, another storage
  // class, or a value outside the target range.
  std::optional<std::int64_t> integer(int column) const;
  std::optional<std::int64_t> integer_in(int column, std::int64_t min, std::int64_t max) const;
  std::optional<std::string> text(int column) const;

 private:
  friend class Connection;
  Statement(sqlite3_stmt* statement, sqlite3* db) : statement_(statement), db_(db) {}
  sqlite3_stmt* statement_ = nullptr;
  sqlite3* db_ = nullptr;
};

}  // namespace ondalink::db
