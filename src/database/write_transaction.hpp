#pragma once

#include <variant>

#include "database/sqlite.hpp"

namespace ondalink::db {

// A write transaction that is rolled back unless it is committed.
//
// It begins IMMEDIATE, taking the write lock at once: a deferred transaction would
// meet another writer's lock only at its first write, whose failure the table
// replacements go past, and every following insert would then wait the whole busy
// time-out again. This way a locked file costs one busy time-out and a clear failure.
class WriteTransaction {
 public:
  static Result<WriteTransaction> begin(Connection& connection);

  WriteTransaction(WriteTransaction&& other) noexcept;
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();

  // On failure the destructor rolls back.
  Result<std::monostate> commit();

 private:
  explicit WriteTransaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;  // nothing once committed or moved from
};

}  // namespace ondalink::db
