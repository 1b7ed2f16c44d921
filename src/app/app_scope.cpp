#include <algorithm>

#include "database/eibi_on_air.hpp"
#include "app/app.hpp"
#include "scope/scope_geometry.hpp"

namespace ondalink {

namespace {

// A sweep older than this is no longer the radio's present picture: the scope
// says it is waiting rather than show it as live.
constexpr std::chrono::milliseconds kSweepStaleAfter{1000};

}  // namespace

void App::follow_scope_window() {
  const bool wanted = windows_.is_open(ToolWindow::Scope) && radio.connected;
  if (wanted == scope_output_on_) return;
  scope_output_on_ = wanted;
  if (wanted) {
    send(cmd::SetScopeOutput{true});
    send(cmd::ReadScopeSettings{});
  } else {
    send(cmd::SetScopeOutput{false});
    spectrum.clear();
    last_sweep_at_.reset();
  }
}

void App::take_sweep(const ScopeSweep& sweep) {
  if (!scope_output_on_) return;  // the last sweeps of a scope being switched off
  const bool moved = spectrum.empty() || spectrum.latest().low_hz != sweep.low_hz ||
                     spectrum.latest().high_hz != sweep.high_hz;
  spectrum.add(sweep);
  last_sweep_at_ = now();
  // Should the sweeps stop, the frame after kSweepStaleAfter says so.
  request_repaint_after(kSweepStaleAfter);
  refresh_scope_stations(moved);
}

bool App::scope_live() const {
  return scope_output_on_ && radio.connected && !radio.silent && last_sweep_at_ &&
         now() - *last_sweep_at_ < kSweepStaleAfter;
}

void App::schedule_changed() {
  scope_rows_high_ = 0;  // the rows behind the scope's labels are read again
  refresh_stations();
  if (!spectrum.empty()) refresh_scope_stations(true);
}

void App::refresh_scope_stations(bool moved) {
  const std::uint64_t low = spectrum.latest().low_hz;
  const std::uint64_t high = spectrum.latest().high_hz;
  const std::int64_t seconds = clock().utc_seconds();
  const bool reread = low < scope_rows_low_ || high > scope_rows_high_ || scope_rows_high_ == 0;
  // Within the rows read, only a new minute changes which are on the air.
  if (!reread && !moved && seconds / 60 == scope_stations_minute_) return;
  if (reread) {
    // Three spans around the one shown: tuning within them costs no look-up.
    const std::uint64_t span = high - low;
    scope_rows_low_ = low > span ? low - span : 0;
    scope_rows_high_ = high + span;
    scope_rows_ = db::find_stations_between(database(), scope_rows_low_, scope_rows_high_);
  }
  scope_stations_minute_ = seconds / 60;
  scope_stations.clear();
  for (const EibiEntry& e : scope_rows_) {
    if (e.frequency < low || e.frequency > high) continue;
    if (db::on_air_at(e.time, e.days, e.start_date, e.stop_date, seconds) == db::OnAir::Yes) {
      scope_stations.push_back(e);
    }
  }
}

void App::set_scope_half_span(std::uint32_t half_span_hz) {
  if (std::find(kScopeHalfSpans.begin(), kScopeHalfSpans.end(), half_span_hz) == kScopeHalfSpans.end()) return;
  send(cmd::SetScopeSpan{half_span_hz});
}

void App::set_scope_fixed(bool fixed) { send(cmd::SetScopeFixed{fixed}); }

void App::set_scope_ref(int half_db) {
  half_db = std::clamp(half_db, kScopeRefMinHalfDb, kScopeRefMaxHalfDb);
  scope_ref_half_db = half_db;
  send(cmd::SetScopeRef{static_cast<std::int8_t>(half_db)});
}

void App::set_scope_speed(std::uint8_t speed) {
  if (speed > static_cast<std::uint8_t>(ScopeSpeed::Slow)) return;
  scope_speed = speed;
  send(cmd::SetScopeSpeed{speed});
}

void App::tune_from_scope(std::uint64_t hz) {
  const std::uint64_t rounded = std::min(scope::round_to_step(hz, radio.vfo_step), kHighestFrequencyHz);
  set_frequency(static_cast<std::int64_t>(rounded));
}

void App::step_frequency(int steps) {
  set_frequency(static_cast<std::int64_t>(radio.frequency) + steps * static_cast<std::int64_t>(radio.vfo_step));
}

}  // namespace ondalink
