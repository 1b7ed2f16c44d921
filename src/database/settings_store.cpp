/*
 * Loads the settings table into a map and writes batches of settings back as upserts. Reading and
 * writing each open their own connection. A write runs in one explicit transaction, and every
 * failure after BEGIN goes through the same rollback, so a batch is stored whole or not at all.
 */
#include "database/settings_store.hpp"

namespace ondalink::db {

Result<std::map<std::string, std::string>> read_settings_or_error(const std::filesystem::path& file) {
  std::map<std::string, std::string> rows;
  auto connection = open_database(file);
  if (!connection) return connection.error();
  auto statement = connection->prepare("SELECT key, value FROM settings");
  if (!statement) return statement.error();
  for (;;) {
    switch (statement->step()) {
      case Statement::Step::Row: {
        auto key = statement->text(0);
        auto value = statement->text(1);
        // Both columns must hold text; a NULL or a number in either leaves the row out.
        if (key && value) rows.insert_or_assign(std::move(*key), std::move(*value));
        break;
      }
      case Statement::Step::Done: return rows;
      case Statement::Step::Error: return statement->last_error();
    }
  }
}

// An empty map can also mean a failed read; read_settings_or_error tells the two apart.
std::map<std::string, std::string> read_settings(const std::filesystem::path& file) {
  auto rows = read_settings_or_error(file);
  if (!rows) return {};
  return std::move(*rows);
}

Result<std::monostate> write_settings(const std::filesystem::path& file, const std::vector<SettingRow>& rows,
                                      int busy_timeout_ms) {
  auto connection = open_database(file, busy_timeout_ms);
  if (!connection) return connection.error();
  // A deferred transaction takes the write lock at the first INSERT, so a busy database may show
  // up at that step rather than here.
  if (auto begun = connection->execute("BEGIN DEFERRED"); !begun) return begun.error();

  // The error is passed by value, hence captured before ROLLBACK runs and overwrites the
  // connection's last error.
  auto fail = [&](Error error) -> Result<std::monostate> {
    connection->execute("ROLLBACK");
    return error;
  };
  // ON CONFLICT(key) needs a unique key column. If a key occurs twice in the batch, the later
  // value wins.
  auto statement = connection->prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!statement) return fail(statement.error());
  for (const auto& [key, value] : rows) {
    if (auto bound = statement->bind(1, key); !bound) return fail(bound.error());
    if (auto bound = statement->bind(2, value); !bound) return fail(bound.error());
    if (statement->step() == Statement::Step::Error) return fail(statement->last_error());
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    statement->reset();
  }
  // A COMMIT that fails as busy leaves the transaction open, so it is rolled back too.
  if (auto committed = connection->execute("COMMIT"); !committed) return fail(committed.error());
  return std::monostate{};
}

}  // namespace ondalink::db
