#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "radio/mode.hpp"
#include "database/result.hpp"

namespace ondalink {

// One stored frequency memory.
struct MemoryEntry {
  std::int32_t id = 0;
  std::string category;
  std::string name;
  std::uint64_t frequency = 0;  // Hz
  Mode mode = Mode::Usb;
  bool is_data = false;
  std::uint8_t filter = 1;
  std::uint8_t preamp = 0;

  bool operator==(const MemoryEntry&) const = default;
};

namespace db {

// A stored mode text: exactly "LSB", "USB", "CW" or "FM", anything else reads as AM.
Mode mode_from_text(std::string_view text);

// The fields of a memory as written; the id is the table's.
struct MemoryFields {
  std::string_view category;
  std::string_view name;
  std::uint64_t frequency;
  Mode mode;
  bool is_data;
  std::uint8_t filter;
  std::uint8_t preamp;
};

// Every memory, by category (byte order) then frequency. Unreadable rows are left
// out; a database that cannot be read gives an empty list.
std::vector<MemoryEntry> load_memories(const std::filesystem::path& file);
// The same, failing when the database cannot be read or the read stops part-way.
Result<std::vector<MemoryEntry>> load_memories_or_error(const std::filesystem::path& file);

// Each returns the number of rows changed, or the error. A frequency above
// 2^63 - 1 is refused with a conversion error and nothing is written.
Result<int> insert_memory(const std::filesystem::path& file, const MemoryFields& memory);
Result<int> update_memory(const std::filesystem::path& file, std::int32_t id, const MemoryFields& memory);
Result<int> delete_memory(const std::filesystem::path& file, std::int32_t id);

class Connection;
// The same insert on a connection already open.
Result<int> insert_memory(Connection& connection, const MemoryFields& memory);

// The built-in memories an empty table receives, in the order they are written.
const std::vector<MemoryFields>& seed_memories();

}  // namespace db
}  // namespace ondalink
