/*
 * Turns rows of the memories table into MemoryEntry values and writes MemoryFields back through
 * prepared statements. Each function taking a file opens its own connection, prepares one
 * statement, binds by position and steps it, handing back the first error met. Reading goes
 * through decode_row, which drops rows lacking an essential column and fills in defaults for the
 * lesser ones. Insert and update share bind_fields, so their SQL must number the same seven fields
 * alike.
 */
#include "database/memory_store.hpp"

#include <limits>

#include "database/database.hpp"

namespace ondalink::db {

namespace {

constexpr std::string_view kInsert =
    "INSERT INTO memories (category, name, frequency, mode, is_data, filter, preamp) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// Keeps ?1 to ?7 in the same order as kInsert so that bind_fields serves both; the id comes after
// them as ?8.
constexpr std::string_view kUpdate =
    "UPDATE memories SET category = ?1, name = ?2, frequency = ?3, mode = ?4, is_data = ?5, "
    "filter = ?6, preamp = ?7 WHERE id = ?8";
constexpr std::string_view kDelete = "DELETE FROM memories WHERE id = ?1";
// decode_row reads these columns by index, so a change in their order must be made there too.
constexpr std::string_view kSelect =
    "SELECT id, category, name, frequency, mode, is_data, filter, preamp FROM memories "
    "ORDER BY category ASC, frequency ASC";

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Binds the seven fields to ?1 … ?7.
Result<std::monostate> bind_fields(Statement& statement, const MemoryFields& memory) {
  if (auto r = statement.bind(1, memory.category); !r) return r;
  if (auto r = statement.bind(2, memory.name); !r) return r;
  if (auto r = statement.bind_unsigned(3, memory.frequency); !r) return r;
  if (auto r = statement.bind(4, mode_text(memory.mode)); !r) return r;
  if (auto r = statement.bind(5, std::int64_t{memory.is_data ? 1 : 0}); !r) return r;
  if (auto r = statement.bind(6, std::int64_t{memory.filter}); !r) return r;
  return statement.bind(7, std::int64_t{memory.preamp});
}

// Expects a fully bound statement that yields no rows. The change count belongs to the connection,
// so it is read straight after the step, before another write can replace it. An id that matches
// nothing gives 0, not an error.
Result<int> run_write(Connection& connection, Statement& statement) {
  if (statement.step() == Statement::Step::Error) return statement.last_error();
  return connection.changes();
}

std::optional<MemoryEntry> decode_row(const Statement& row) {
  const auto id = row.integer_in(0, kInt32Min, kInt32Max);
  auto category = row.text(1);
  auto name = row.text(2);
  const auto frequency = row.integer_in(3, 0, kInt64Max);
  const auto mode = row.text(4);
  // Without one of these five the row is useless and is skipped. The remaining columns have
  // fallbacks and cannot cause a row to be lost.
  if (!id || !category || !name || !frequency || !mode) return std::nullopt;

  MemoryEntry entry;
  // Lossless, because integer_in has already confined the id to the 32-bit range.
  entry.id = static_cast<std::int32_t>(*id);
  entry.category = std::move(*category);
  entry.name = std::move(*name);
  entry.frequency = static_cast<std::uint64_t>(*frequency);
  entry.mode = mode_from_text(*mode);
  // Exactly 1 means true; NULL, text or another number compares unequal and gives false.
  entry.is_data = row.integer_in(5, kInt32Min, kInt32Max) == 1;
  // A value that does not fit a byte takes the default rather than being cut down: a stored 300
  // gives filter 1, where a bare cast would give 44.
  entry.filter = static_cast<std::uint8_t>(row.integer_in(6, 0, 255).value_or(1));
  entry.preamp = static_cast<std::uint8_t>(row.integer_in(7, 0, 255).value_or(0));
  return entry;
}

}  // namespace

// Unrecognised text becomes AM, so decode_row rejects a mode only when the column holds no text at
// all.
Mode mode_from_text(std::string_view text) { return parse_mode_text(text).value_or(Mode::Am); }

Result<std::vector<MemoryEntry>> load_memories_or_error(const std::filesystem::path& file) {
  auto connection = open_database(file);
  if (!connection) return connection.error();
  auto statement = connection->prepare(kSelect);
  if (!statement) return statement.error();
  std::vector<MemoryEntry> memories;
  for (;;) {
    switch (statement->step()) {
      case Statement::Step::Row:
        if (auto entry = decode_row(*statement)) memories.push_back(std::move(*entry));
        break;
      case Statement::Step::Done: return memories;
      // Rows gathered so far are discarded, so a caller cannot mistake a partial list for the full
      // one.
      case Statement::Step::Error: return statement->last_error();
    }
  }
}

// Hides the error: an empty list may mean an empty table or a failed read. Callers that must tell
// them apart use load_memories_or_error.
std::vector<MemoryEntry> load_memories(const std::filesystem::path& file) {
  auto memories = load_memories_or_error(file);
  if (!memories) return {};
  return std::move(*memories);
}

// Begins no transaction itself, so it takes part in one the caller has open on this connection.
Result<int> insert_memory(Connection& connection, const MemoryFields& memory) {
  auto statement = connection.prepare(kInsert);
  if (!statement) return statement.error();
  if (auto bound = bind_fields(*statement, memory); !bound) return bound.error();
  return run_write(connection, *statement);
}

Result<int> insert_memory(const std::filesystem::path& file, const MemoryFields& memory) {
  auto connection = open_database(file);
  if (!connection) return connection.error();
  return insert_memory(*connection, memory);
}

Result<int> update_memory(const std::filesystem::path& file, std::int32_t id, const MemoryFields& memory) {
  auto connection = open_database(file);
  if (!connection) return connection.error();
  auto statement = connection->prepare(kUpdate);
  if (!statement) return statement.error();
  if (auto bound = bind_fields(*statement, memory); !bound) return bound.error();
  if (auto bound = statement->bind(8, std::int64_t{id}); !bound) return bound.error();
  return run_write(*connection, *statement);
}

Result<int> delete_memory(const std::filesystem::path& file, std::int32_t id) {
  auto connection = open_database(file);
  if (!connection) return connection.error();
  auto statement = connection->prepare(kDelete);
  if (!statement) return statement.error();
  if (auto bound = statement->bind(1, std::int64_t{id}); !bound) return bound.error();
  return run_write(*connection, *statement);
}

}  // namespace ondalink::db
