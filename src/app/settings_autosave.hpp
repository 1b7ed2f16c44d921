#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/clock.hpp"
#include "database/settings_store.hpp"

namespace ondalink {

// Settings are written this long after the last change of a stored field, so that
// a crash or a power cut loses at most that much.
inline constexpr std::chrono::milliseconds kSettingsSaveDelay{2000};
// A save on the way (not at exit) gives up this soon on a locked database and tries again later.
inline constexpr int kSettingsAutosaveBusyTimeoutMs = 100;

// Writes the settings in use once they have stayed unchanged for kSettingsSaveDelay
// since a change, and at once when asked (at exit, before a backup).
class SettingsAutosave {
 public:
  // `stored`: the rows as the table holds them now.
  SettingsAutosave(std::filesystem::path database, std::vector<db::SettingRow> stored);

  // Once a frame, with the rows in use. Returns when to be asked again, while a
  // save waits for its delay or for a locked database.
  std::optional<SteadyTime> follow(std::vector<db::SettingRow> rows, SteadyTime now);
  // Writes the rows now, waiting at most `busy_timeout_ms` for a lock; false when refused.
  bool save_now(std::vector<db::SettingRow> rows, int busy_timeout_ms);
  // The table no longer holds what was last written (an import wrote it): the
  // next follow() writes the rows in use, even when none changed.
  void forget_saved() { saved_.clear(); }

 private:
  std::filesystem::path database_;
  std::vector<db::SettingRow> saved_;    // as last written (or read at start)
  std::vector<db::SettingRow> pending_;  // as last seen
  SteadyTime pending_since_{};
};

}  // namespace ondalink
