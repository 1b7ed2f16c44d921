// libFuzzer target: any bytes as a schedule backup, imported over a table holding one
// broadcast. The import fails exactly for the texts the readers refuse, and then changes
// nothing; otherwise the table holds, in file order, every record of five fields or more
// whose frequency SQLite can hold, days and dates empty when the record has none.
// Exporting and importing again gives the same table.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "database/csv_backup.hpp"
#include "database/eibi_store.hpp"
#include "database/fuzz/backup_fuzz_files.hpp"
#include "database/fuzz/csv_properties.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "database/number_text.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::fuzz;

const TableRows kKept = {{"6070000", "Channel 292", "0600-0700", "E", "WEu", "Mo-Fr", "", ""}};

TableRows stored(BackupFuzzFiles& files) {
  return files.rows("SELECT " + std::string(db::kEibiColumns) + " FROM eibi ORDER BY id", 8);
}

TableRows expected_rows(const std::vector<std::vector<std::string>>& records) {
  TableRows rows;
  for (const auto& fields : records) {
    if (fields.size() < 5) continue;
    const auto frequency = db::parse_integer<std::uint64_t>(fields[0]);
    if (!frequency || *frequency > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
    rows.push_back({std::to_string(*frequency), fields[1], fields[2], fields[3], fields[4],
                    std::string(field_or_empty(fields, 5)), std::string(field_or_empty(fields, 6)),
                    std::string(field_or_empty(fields, 7))});
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_csv_structure(text);

  BackupFuzzFiles& files = BackupFuzzFiles::get();
  files.execute("DELETE FROM eibi");
  files.execute(
      "INSERT INTO eibi (frequency, station, time, language, target, days, start_date, stop_date) "
      "VALUES (6070000, 'Channel 292', '0600-0700', 'E', 'WEu', 'Mo-Fr', '', '')");
  files.write_backup(text);
  const db::BackupFailure failure = db::import_eibi_csv(files.database(), files.backup());

  const auto records = backup_records(text, {"frequency;station;time;language;target;days;start_date;stop_date",
                                             "frequency;station;time;language;target"});
  const TableRows expected = records ? expected_rows(*records) : TableRows{};
  const bool refused = !records || (expected.empty() && !records->empty());
  require(failure.has_value() == refused, "the import fails exactly for the texts the readers refuse");
  if (refused) {
    require(stored(files) == kKept, "a refused import changes nothing");
    return 0;
  }
  const TableRows imported = stored(files);
  require(imported == expected, "every usable record is stored, in file order, as written");

  require(!db::export_eibi_csv(files.database(), files.exported()), "the export succeeds");
  require(!db::import_eibi_csv(files.database(), files.exported()), "the exported backup imports");
  require(stored(files) == imported, "exporting and importing again keeps every broadcast");
  return 0;
}
