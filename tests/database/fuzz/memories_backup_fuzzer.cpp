// libFuzzer target: any bytes as a memories backup, imported over a table holding one
// memory. The import fails exactly for the texts the readers refuse and for records of
// which none is usable, and then changes nothing; otherwise the table holds, in file
// order, every record of four fields or more with a frequency that reads and SQLite can
// hold and one of the radio's modes, with the defaults for what does not read. Exporting
// and importing again gives the same memories.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>

#include "database/csv_backup.hpp"
#include "database/fuzz/backup_fuzz_files.hpp"
#include "database/fuzz/csv_properties.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "database/memory_store.hpp"
#include "database/number_text.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::fuzz;

constexpr std::string_view kColumns = "category, name, frequency, mode, is_data, filter, preamp";
const TableRows kKept = {{"Base", "kept", "7100000", "CW", "0", "1", "0"}};

TableRows stored(BackupFuzzFiles& files) {
  return files.rows("SELECT " + std::string(kColumns) + " FROM memories ORDER BY id", 7);
}

TableRows expected_rows(const std::vector<std::vector<std::string>>& records) {
  TableRows rows;
  for (const auto& fields : records) {
    if (fields.size() < 4) continue;
    const auto frequency = db::parse_integer<std::uint64_t>(fields[2]);
    if (!frequency || *frequency > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
    if (fields[3] != "LSB" && fields[3] != "USB" && fields[3] != "AM" && fields[3] != "CW" && fields[3] != "FM") continue;
    rows.push_back({fields[0], fields[1], std::to_string(*frequency), fields[3],
                    std::to_string(db::parse_integer<std::int32_t>(field_or_empty(fields, 4)).value_or(0)),
                    std::to_string(db::parse_integer<std::uint8_t>(field_or_empty(fields, 5)).value_or(1)),
                    std::to_string(db::parse_integer<std::uint8_t>(field_or_empty(fields, 6)).value_or(0))});
  }
  return rows;
}

// The memories as the list shows them, without the ids an import renews, in a fixed order.
std::vector<MemoryEntry> listed(const std::filesystem::path& database) {
  std::vector<MemoryEntry> memories = db::load_memories(database);
  for (MemoryEntry& memory : memories) memory.id = 0;
  const auto key = [](const MemoryEntry& m) {
    return std::tie(m.category, m.name, m.frequency, m.mode, m.is_data, m.filter, m.preamp);
  };
  std::sort(memories.begin(), memories.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return memories;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_csv_structure(text);

  BackupFuzzFiles& files = BackupFuzzFiles::get();
  files.execute("DELETE FROM memories");
  files.execute("INSERT INTO memories (" + std::string(kColumns) + ") VALUES ('Base', 'kept', 7100000, 'CW', 0, 1, 0)");
  files.write_backup(text);
  const db::BackupFailure failure = db::import_memories_csv(files.database(), files.backup());

  const auto records = backup_records(text, {"category;name;frequency;mode;is_data;filter;preamp"});
  const TableRows expected = records ? expected_rows(*records) : TableRows{};
  const bool refused = !records || (expected.empty() && !records->empty());
  require(failure.has_value() == refused, "the import fails exactly for the texts the readers refuse");
  if (refused) {
    require(stored(files) == kKept, "a refused import changes nothing");
    return 0;
  }
  require(stored(files) == expected, "every usable record is stored, in file order, as written");

  const std::vector<MemoryEntry> imported = listed(files.database());
  require(!db::export_memories_csv(files.database(), files.exported()), "the export succeeds");
  require(!db::import_memories_csv(files.database(), files.exported()), "the exported backup imports");
  require(listed(files.database()) == imported, "exporting and importing again keeps every memory");
  return 0;
}
