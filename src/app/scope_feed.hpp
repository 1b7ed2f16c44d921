#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/clock.hpp"
#include "database/eibi_store.hpp"
#include "radio/scope_sweep.hpp"
#include "scope/sweep_history.hpp"

namespace ondalink {

// A sweep older than this is no longer the radio's present picture: the scope
// says it is waiting rather than show it as live.
inline constexpr std::chrono::milliseconds kSweepStaleAfter{1000};

// The scope's side of the core: whether the radio streams its sweeps, the sweeps
// kept while it does, the reference and speed as the radio last said, and the
// schedule's broadcasts on the air within the span shown.
class ScopeFeed {
 public:
  explicit ScopeFeed(std::filesystem::path database) : database_(std::move(database)) {}

  bool streaming() const { return streaming_; }
  // The radio was told to stream (true) or to stop (false). Nothing is kept while it does not.
  void set_streaming(bool on);
  // The radio stopped streaming by itself (switched off and on): it must be asked
  // again; what was kept stays until new sweeps come.
  void stream_lost() { streaming_ = false; }
  // A sweep from the radio; false when it came after the stream was stopped.
  bool take_sweep(const ScopeSweep& sweep, SteadyTime now, std::int64_t utc_seconds);
  // A sweep came less than kSweepStaleAfter ago (whether the radio still speaks is the caller's).
  bool fresh(SteadyTime now) const { return last_sweep_at_ && now - *last_sweep_at_ < kSweepStaleAfter; }
  // The schedule changed: the labels are read again.
  void schedule_changed(std::int64_t utc_seconds);

  void take_ref(int half_db) { ref_half_db_ = half_db; }
  void take_speed(std::uint8_t speed) { speed_ = speed; }

  const scope::SpectrumHistory& spectrum() const { return spectrum_; }
  std::optional<int> ref_half_db() const { return ref_half_db_; }
  std::optional<std::uint8_t> speed() const { return speed_; }
  // The broadcasts of the schedule on the air now within the span, by frequency.
  const std::vector<EibiEntry>& stations() const { return stations_; }

 private:
  // The schedule rows of the span shown, read again when the span leaves those read;
  // which are on the air, again when the span moves or the minute changes.
  void refresh_stations(bool moved, std::int64_t utc_seconds);

  std::filesystem::path database_;
  bool streaming_ = false;
  scope::SpectrumHistory spectrum_;
  std::optional<SteadyTime> last_sweep_at_;
  std::optional<int> ref_half_db_;
  std::optional<std::uint8_t> speed_;
  std::vector<EibiEntry> stations_;
  // The frequencies the schedule rows were read for, all of them with their hours.
  std::uint64_t rows_low_ = 0;
  std::uint64_t rows_high_ = 0;
  std::vector<EibiEntry> rows_;
  std::int64_t stations_minute_ = -1;
};

}  // namespace ondalink
