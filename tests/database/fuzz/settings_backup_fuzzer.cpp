// libFuzzer target: any bytes as a settings backup, restored over a table holding two
// settings. The restore fails exactly for the texts the readers refuse, and then changes
// nothing; otherwise it reports, and the table holds, the last value of every key of a
// record of two fields or more, over the settings the backup does not name. Exporting and
// restoring again over an empty table gives the same settings.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "database/csv_backup.hpp"
#include "database/fuzz/backup_fuzz_files.hpp"
#include "database/fuzz/csv_properties.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "database/settings_store.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::fuzz;

using Settings = std::map<std::string, std::string>;
const Settings kKept = {{"af_gain", "60"}, {"port_name", "/dev/ttyUSB0"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_csv_structure(text);

  BackupFuzzFiles& files = BackupFuzzFiles::get();
  files.execute("DELETE FROM settings");
  files.execute("INSERT INTO settings (key, value) VALUES ('af_gain', '60'), ('port_name', '/dev/ttyUSB0')");
  files.write_backup(text);
  const db::SettingsRestore restore = db::restore_settings_csv(files.database(), files.backup());

  const auto records = backup_records(text, {"key;value"});
  Settings named;
  for (const auto& fields : records.value_or(std::vector<std::vector<std::string>>{})) {
    if (fields.size() >= 2 && !fields[0].empty()) named.insert_or_assign(fields[0], fields[1]);
  }
  const bool refused = !records || (named.empty() && !records->empty());
  require(restore.failure.has_value() == refused, "the restore fails exactly for the texts the readers refuse");
  if (refused) {
    require(restore.stored.empty(), "a refused restore stores nothing");
    require(db::read_settings(files.database()) == kKept, "a refused restore changes nothing");
    return 0;
  }
  require(restore.stored == named, "the restore reports the last value of every key");
  Settings table = kKept;
  for (const auto& [key, value] : named) table.insert_or_assign(key, value);
  require(db::read_settings(files.database()) == table, "the table holds what was restored over what was kept");

  require(!db::export_settings_csv(files.database(), files.exported()), "the export succeeds");
  files.execute("DELETE FROM settings");
  const db::SettingsRestore again = db::restore_settings_csv(files.database(), files.exported());
  require(!again.failure && again.stored == table, "the exported backup restores every setting");
  require(db::read_settings(files.database()) == table, "exporting and restoring again keeps every setting");
  return 0;
}
