/*
 * Keeps a connection pointer for as long as a transaction may be open: a successful COMMIT or a
 * move clears it, and the destructor sends ROLLBACK only while it is set.
 */
#include "database/write_transaction.hpp"

#include <utility>

namespace ondalink::db {

Result<WriteTransaction> WriteTransaction::begin(Connection& connection) {
  // Returns before a WriteTransaction exists, so a failed BEGIN is followed by no ROLLBACK.
  if (auto begun = connection.execute("BEGIN IMMEDIATE"); !begun) return begun.error();
  return WriteTransaction(connection);
}

WriteTransaction::WriteTransaction(WriteTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

WriteTransaction::~WriteTransaction() {
  // Also after a failed COMMIT, which can leave the transaction open.
  if (connection_) connection_->execute("ROLLBACK");
}

Result<std::monostate> WriteTransaction::commit() {
  auto committed = connection_->execute("COMMIT");
  if (committed) connection_ = nullptr;
  return committed;
}

}  // namespace ondalink::db
