/*
 * Copies a table's rows aside before they are replaced, and later swaps them back in a single
 * write transaction. Both directions use SELECT *, so table and copy must have the same columns in
 * the same order. The copy is used up when it is put back, so a second attempt finds nothing.
 */
#include "database/previous_contents.hpp"

#include <cerrno>
#include <string>

#include "database/database.hpp"
#include "database/write_transaction.hpp"

namespace ondalink::db {

namespace {

// The table names are the program's own, never outside text.
std::string copy_of(std::string_view table) { return std::string(table) + "_previous"; }

// An aggregate without GROUP BY yields exactly one row, so any other step result is a failure.
Result<std::size_t> row_count(Connection& connection, const std::string& table) {
  auto count = connection.prepare("SELECT count(*) FROM " + table);
  if (!count) return count.error();
  if (count->step() != Statement::Step::Row) return count->last_error();
  return static_cast<std::size_t>(count->integer(0).value_or(0));
}

}  // namespace

Result<std::size_t> keep_previous_contents(Connection& connection, std::string_view table) {
  const std::string copy = copy_of(table);
  // CREATE TABLE would fail if an earlier copy were still there.
  if (auto dropped = connection.execute("DROP TABLE IF EXISTS " + copy); !dropped) return dropped.error();
  // CREATE TABLE AS carries over the values but not keys, constraints or indexes. The original
  // table is therefore refilled later, not replaced by its copy.
  if (auto copied = connection.execute("CREATE TABLE " + copy + " AS SELECT * FROM " + std::string(table)); !copied) {
    return copied.error();
  }
  return row_count(connection, copy);
}

Result<std::size_t> put_back_previous_contents(const std::filesystem::path& file, std::string_view table) {
  auto connection = open_database(file);
  if (!connection) return connection.error();
  auto transaction = WriteTransaction::begin(*connection);
  if (!transaction) return transaction.error();
  const std::string copy = copy_of(table);
  // Counting serves as the test that a copy exists, and must come before the copy is dropped.
  auto restored = row_count(*connection, copy);
  if (!restored) return Error{ENOENT, "aucune restauration à annuler"};
  // The order matters: current rows go first so that the returning ids cannot collide with them,
  // and the copy goes last, once it has been read.
  for (const std::string& sql : {"DELETE FROM " + std::string(table),
                                 "INSERT INTO " + std::string(table) + " SELECT * FROM " + copy, "DROP TABLE " + copy}) {
    if (auto done = connection->execute(sql); !done) return done.error();
  }
  if (auto committed = transaction->commit(); !committed) return committed.error();
  return restored;
}

}  // namespace ondalink::db
