#include "app/scope_feed.hpp"

#include "database/eibi_on_air.hpp"

namespace ondalink {

void ScopeFeed::set_streaming(bool on) {
  streaming_ = on;
  if (on) return;
  spectrum_.clear();
  last_sweep_at_.reset();
}

bool ScopeFeed::take_sweep(const ScopeSweep& sweep, SteadyTime now, std::int64_t utc_seconds) {
  if (!streaming_) return false;  // the last sweeps of a scope being switched off
  const bool moved = spectrum_.empty() || spectrum_.latest().low_hz != sweep.low_hz ||
                     spectrum_.latest().high_hz != sweep.high_hz;
  spectrum_.add(sweep);
  last_sweep_at_ = now;
  refresh_stations(moved, utc_seconds);
  return true;
}

void ScopeFeed::schedule_changed(std::int64_t utc_seconds) {
  rows_high_ = 0;  // the rows behind the labels are read again
  if (!spectrum_.empty()) refresh_stations(true, utc_seconds);
}

void ScopeFeed::refresh_stations(bool moved, std::int64_t utc_seconds) {
  const std::uint64_t low = spectrum_.latest().low_hz;
  const std::uint64_t high = spectrum_.latest().high_hz;
  const bool reread = low < rows_low_ || high > rows_high_ || rows_high_ == 0;
  // Within the rows read, only a new minute changes which are on the air.
  if (!reread && !moved && utc_seconds / 60 == stations_minute_) return;
  if (reread) {
    // Three spans around the one shown: tuning within them costs no look-up.
    const std::uint64_t span = high - low;
    rows_low_ = low > span ? low - span : 0;
    rows_high_ = high + span;
    rows_ = db::find_stations_between(database_, rows_low_, rows_high_);
  }
  stations_minute_ = utc_seconds / 60;
  stations_.clear();
  for (const EibiEntry& e : rows_) {
    if (e.frequency < low || e.frequency > high) continue;
    if (db::on_air_at(e.time, e.days, e.start_date, e.stop_date, utc_seconds) == db::OnAir::Yes) {
      stations_.push_back(e);
    }
  }
}

}  // namespace ondalink
