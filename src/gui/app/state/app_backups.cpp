// The CSV backups of the settings, the memories and the schedule.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "database/csv_backup.hpp"
#include "gui/app/state/app.hpp"
#include "gui/app/state/settings.hpp"

namespace ondalink {

namespace {

// "Réglages exportés ! (14:02:11)": the text with the time of day of the operation.
std::string with_time(const Clock& clock, std::string_view text) {
  const std::int64_t of_day = clock.utc_seconds() % 86'400;
  char time[16];
  std::snprintf(time, sizeof time, " (%02d:%02d:%02d)", static_cast<int>(of_day / 3600),
                static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
  return std::string(text) + time;
}

// Sets the status for an operation's outcome; true when it succeeded.
bool report(App& app, const db::BackupFailure& failure, std::string_view success) {
  app.csv_status = with_time(app.clock(), failure ? "Erreur : " + *failure : std::string(success));
  return !failure;
}

}  // namespace

void App::export_settings_csv() {
  // The table may lag the running program by the autosave delay: the backup takes what is in use.
  save_settings(db::kBusyTimeoutMs);
  report(*this, db::export_settings_csv(database(), settings_csv_path), "Réglages exportés !");
}

void App::import_settings_csv() {
  const db::SettingsRestore restored = db::restore_settings_csv(database(), settings_csv_path);
  if (!report(*this, restored.failure, "Réglages importés !")) return;
  const std::map<std::string, std::string>& imported = restored.stored;

  const std::uint64_t shown_before = radio.frequency;
  const std::uint32_t tx_limit_before = radio.tx_timeout_s;
  apply_imported_settings(radio, imported);
  // A safety setting changed by a file is said, not left to be found out on the air.
  if (radio.tx_timeout_s != tx_limit_before) {
    csv_status = with_time(clock(), "Réglages importés ! " + tx_timeout_setting_text(radio.tx_timeout_s));
  }
  if (imported.contains("port_name")) choose_port(radio.port_name);
  if ((imported.contains("rigctl_enabled") || imported.contains("rigctl_listen")) && services_.share_radio) {
    sharing_address_text = radio.rigctl_listen;
    apply_sharing_settings();
  }
  stamp_local_change();

  // The tuned frequency goes through set_frequency like any tuning (clamped, sent,
  // station lists refreshed). It acts only on a change, so it starts from the
  // frequency shown before the import.
  const std::uint64_t tuned = radio.frequency;
  radio.frequency = radio.active_frequency() = shown_before;
  if (radio.connected) {
    // The imported settings replace the transmit setup: no transmission carries over, as at connect.
    unkey();
    // The frequency belongs to the VFO now active.
    send(cmd::SelectVfo{radio.active_vfo == 1});
  }
  set_frequency(static_cast<std::int64_t>(
      std::min<std::uint64_t>(tuned, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))));
  // Otherwise the polls would bring the radio's own levels and modes back over the
  // imported ones within seconds, and those would be saved.
  if (radio.connected) send_opening_sequence();

  // The table holds the file's texts, which the program may have read differently
  // (a clamped frequency, a number that does not read): the next autosave writes
  // the values in use, even when none changed.
  saved_settings_.clear();
}

void App::export_memories_csv() {
  report(*this, db::export_memories_csv(database(), memories_csv_path), "Mémoires exportées !");
}

void App::import_memories_csv() {
  if (report(*this, db::import_memories_csv(database(), memories_csv_path), "Mémoires restaurées !")) {
    memories = db::init_database(database());
  }
}

void App::export_eibi_csv() {
  report(*this, db::export_eibi_csv(database(), eibi_csv_path), "EiBi exportée !");
}

void App::import_eibi_csv() {
  if (report(*this, db::import_eibi_csv(database(), eibi_csv_path), "EiBi importée !")) refresh_stations();
}

}  // namespace ondalink
