// The CSV backups of the settings, the memories and the schedule.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "database/backup_file.hpp"
#include "database/csv_backup.hpp"
#include "database/settings_store.hpp"
#include "app/app.hpp"
#include "app/settings.hpp"
#include "net/server/listen_address.hpp"

namespace ondalink {

namespace {

// "Réglages exportés ! (14:02:11 UTC)": the text with the time of day of the operation.
std::string with_time(const Clock& clock, std::string_view text) {
  const std::int64_t of_day = clock.utc_seconds() % 86'400;
  char time[24];
  std::snprintf(time, sizeof time, " (%02d:%02d:%02d UTC)", static_cast<int>(of_day / 3600),
                static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
  return std::string(text) + time;
}

// 9391 as "9 391".
std::string grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  return digits;
}

// "1 clé", "34 clés"; French counts none in the singular too.
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return grouped(count) + " " + std::string(count <= 1 ? one : many);
}

// The outcome, then the lines left out of the file, if any.
std::string with_skipped(std::string outcome, const std::vector<std::size_t>& skipped_lines) {
  if (skipped_lines.empty()) return outcome;
  return outcome + " ; " + db::skipped_lines_text(skipped_lines);
}

// The rigctld sharing is on and reachable from other hosts of the network.
bool shared_beyond_this_machine(const RadioState& radio_) {
  if (!radio_.rigctl_enabled) return false;
  const auto address = net::parse_listen_address(radio_.rigctl_listen);
  return address && !address->loopback;
}


}  // namespace

bool App::report_backup(const db::BackupFailure& failure, const std::string& success) {
  csv_status_ = with_time(clock(), failure ? "Erreur : " + *failure : std::string(success));
  return !failure;
}

std::filesystem::path App::backup_path(const std::string& typed) const {
  const std::filesystem::path path(typed);
  if (path.is_absolute()) return path;
  std::error_code error;
  auto in_data_directory = std::filesystem::absolute(database().parent_path() / path, error);
  return error ? database().parent_path() / path : in_data_directory;
}

void App::export_settings_csv() {
  // The table may lag the running program by the autosave delay: the backup takes what is in use.
  autosave_->save_now(settings_rows(radio_), db::kBusyTimeoutMs);
  const auto file = backup_path(backup_file(BackupTable::Settings));
  report_backup(db::export_settings_csv(database(), file), "Réglages exportés ! " + file.string());
}

void App::import_settings_csv() {
  const auto file = backup_path(backup_file(BackupTable::Settings));
  const db::SettingsRestore restored = db::restore_settings_csv(database(), file);
  if (!report_backup(restored.failure, "")) return;
  undoable_imports_[static_cast<std::size_t>(BackupTable::Settings)] = true;
  const std::uint32_t tx_limit_before = radio_.tx_timeout_s;
  const bool shared_beyond_before = shared_beyond_this_machine(radio_);
  take_imported_settings(restored.stored);
  std::string outcome = "Réglages importés : " + counted(restored.stored.size(), "clé", "clés") + " depuis " + file.string();
  // Safety settings changed by a file are said, not left to be found out on the air.
  if (radio_.tx_timeout_s != tx_limit_before) outcome += " ; " + tx_timeout_setting_text(radio_.tx_timeout_s);
  if (!shared_beyond_before && shared_beyond_this_machine(radio_)) {
    outcome += " ; partage réseau sur " + radio_.rigctl_listen + " activé";
  }
  const auto& in_use = connection_.in_use();
  if (in_use && (in_use->port_name != radio_.port_name || in_use->baud_rate != radio_.baud_rate)) {
    outcome += " ; " + radio_.port_name + " @ " + std::to_string(radio_.baud_rate) + " bauds à la prochaine connexion";
  }
  csv_status_ = with_time(clock(), with_skipped(outcome, restored.skipped_lines));
}

void App::take_imported_settings(const std::map<std::string, std::string>& imported) {
  const std::uint64_t shown_before = radio_.frequency;
  apply_imported_settings(radio_, imported);
  if (imported.contains("port_name")) choose_port(radio_.port_name);
  if ((imported.contains("rigctl_enabled") || imported.contains("rigctl_listen")) && services_.share_radio) {
    sharing_.type_address(radio_.rigctl_listen);
    apply_sharing_settings();
  }
  stamp_local_change();

  // The tuned frequency goes through set_frequency like any tuning (clamped, sent,
  // station lists refreshed). It acts only on a change, so it starts from the
  // frequency shown before the import.
  const std::uint64_t tuned = radio_.frequency;
  radio_.frequency = radio_.active_frequency() = shown_before;
  if (radio_.connected) {
    // The imported settings replace the transmit setup: no transmission carries over, as at connect.
    unkey();
    // The frequency belongs to the VFO now active.
    send(cmd::SelectVfo{radio_.active_vfo == 1});
  }
  set_frequency(static_cast<std::int64_t>(
      std::min<std::uint64_t>(tuned, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))));
  // Otherwise the polls would bring the radio's own levels and modes back over the
  // imported ones within seconds, and those would be saved.
  if (radio_.connected) send_opening_sequence();

  // The table holds the file's texts, which the program may have read differently
  // (a clamped frequency, a number that does not read): the next autosave writes
  // the values in use, even when none changed.
  autosave_->forget_saved();
}

void App::export_memories_csv() {
  const auto file = backup_path(backup_file(BackupTable::Memories));
  report_backup(db::export_memories_csv(database(), file), "Mémoires exportées ! " + file.string());
}

void App::import_memories_csv() {
  const auto file = backup_path(backup_file(BackupTable::Memories));
  const db::ImportOutcome outcome = db::restore_memories_csv(database(), file);
  if (!report_backup(outcome.failure, "")) return;
  undoable_imports_[static_cast<std::size_t>(BackupTable::Memories)] = true;
  memories_ = db::init_database(database());
  csv_status_ = with_time(clock(), with_skipped("Mémoires restaurées : " + grouped(outcome.stored) + " (" +
                                                   counted(outcome.replaced, "remplacée", "remplacées") + ") depuis " +
                                                   file.string(),
                                               outcome.skipped_lines));
}

void App::export_eibi_csv() {
  const auto file = backup_path(backup_file(BackupTable::Schedule));
  report_backup(db::export_eibi_csv(database(), file), "EiBi exportée ! " + file.string());
}

void App::import_eibi_csv() {
  const auto file = backup_path(backup_file(BackupTable::Schedule));
  const db::ImportOutcome outcome = db::restore_eibi_csv(database(), file);
  if (!report_backup(outcome.failure, "")) return;
  undoable_imports_[static_cast<std::size_t>(BackupTable::Schedule)] = true;
  schedule_changed();
  csv_status_ = with_time(clock(), with_skipped("Grille EiBi restaurée : " + counted(outcome.stored, "ligne", "lignes") +
                                                   " depuis " + file.string(),
                                               outcome.skipped_lines));
}

bool App::import_undoable(BackupTable table) const { return undoable_imports_[static_cast<std::size_t>(table)]; }

void App::undo_import(BackupTable table) {
  if (!import_undoable(table)) return;
  switch (table) {
    case BackupTable::Settings: {
      const db::UndoOutcome undone = db::undo_settings_import(database());
      if (!report_backup(undone.failure, "")) return;
      take_imported_settings(db::read_settings(database()));
      csv_status_ = with_time(clock(), "Restauration annulée : " + counted(undone.restored, "réglage remis",
                                                                              "réglages remis"));
      break;
    }
    case BackupTable::Memories: {
      const db::UndoOutcome undone = db::undo_memories_import(database());
      if (!report_backup(undone.failure, "")) return;
      memories_ = db::init_database(database());
      csv_status_ = with_time(clock(), "Restauration annulée : " + counted(undone.restored, "mémoire remise",
                                                                              "mémoires remises"));
      break;
    }
    case BackupTable::Schedule: {
      const db::UndoOutcome undone = db::undo_eibi_import(database());
      if (!report_backup(undone.failure, "")) return;
      schedule_changed();
      csv_status_ = with_time(clock(), "Restauration annulée : " + counted(undone.restored, "ligne EiBi remise",
                                                                              "lignes EiBi remises"));
      break;
    }
  }
  undoable_imports_[static_cast<std::size_t>(table)] = false;
}

}  // namespace ondalink
