/*
 * Compares the rows handed in with two copies: the last seen, which restarts the delay when they
 * differ, and the last written, which decides whether a save is due. A failed write leaves the
 * second copy alone, so the same rows stay due.
 */
#include "app/settings_autosave.hpp"

#include <utility>

namespace ondalink {

SettingsAutosave::SettingsAutosave(std::filesystem::path database, std::vector<db::SettingRow> stored)
    : database_(std::move(database)), saved_(stored), pending_(std::move(stored)) {}

std::optional<SteadyTime> SettingsAutosave::follow(std::vector<db::SettingRow> rows, SteadyTime now) {
  if (rows != pending_) {
    pending_ = std::move(rows);
    pending_since_ = now;
  }
  // A change undone within the delay ends here, with nothing written.
  if (pending_ == saved_) return std::nullopt;
  if (now - pending_since_ < kSettingsSaveDelay) return pending_since_ + kSettingsSaveDelay;
  if (!save_now(pending_, kSettingsAutosaveBusyTimeoutMs)) {
    // Locked or unwritable: try again after another delay rather than stalling the window.
    pending_since_ = now;
    return pending_since_ + kSettingsSaveDelay;
  }
  return std::nullopt;
}

bool SettingsAutosave::save_now(std::vector<db::SettingRow> rows, int busy_timeout_ms) {
  if (!db::write_settings(database_, rows, busy_timeout_ms)) return false;
  saved_ = std::move(rows);
  return true;
}

}  // namespace ondalink
