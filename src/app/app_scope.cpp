/*
 * Connects the scope window to the radio: window and connection state decide whether the radio
 * streams sweeps, incoming sweeps go to scope_, and operator settings leave as commands. scope_
 * holds the streaming flag and the sweep freshness that the other methods test. A click or step on
 * the scope ends in set_frequency like other tuning.
 */
#include <algorithm>

#include "app/app.hpp"
#include "scope/scope_geometry.hpp"

namespace ondalink {

// Compares the wanted state with the recorded one, so repeated calls send nothing until the window
// or the connection changes.
void App::follow_scope_window() {
  const bool wanted = windows_.is_open(ToolWindow::Scope) && radio_.connected;
  if (wanted == scope_.streaming()) return;
  scope_.set_streaming(wanted);
  if (wanted) {
    send(cmd::SetScopeOutput{true});
    send(cmd::ReadScopeSettings{});
  } else {
    send(cmd::SetScopeOutput{false});
  }
}

void App::take_sweep(const ScopeSweep& sweep) {
  // A sweep that scope_ turns down schedules no repaint.
  if (!scope_.take_sweep(sweep, now(), clock().utc_seconds())) return;
  // Should the sweeps stop, the frame after kSweepStaleAfter says so.
  request_repaint_after(kSweepStaleAfter);
}

bool App::scope_live() const { return scope_.streaming() && radio_.connected && !radio_.silent && scope_.fresh(now()); }

void App::schedule_changed() {
  refresh_stations();
  scope_.schedule_changed(clock().utc_seconds());
}

void App::set_scope_half_span(std::uint32_t half_span_hz) {
  // Only an exact entry of kScopeHalfSpans goes out; other values are dropped, not moved to the
  // nearest.
  if (std::find(kScopeHalfSpans.begin(), kScopeHalfSpans.end(), half_span_hz) == kScopeHalfSpans.end()) return;
  send(cmd::SetScopeSpan{half_span_hz});
}

void App::set_scope_fixed(bool fixed) { send(cmd::SetScopeFixed{fixed}); }

void App::set_scope_ref(int half_db) {
  // Clamped before both uses, so scope_ and the radio get the same value and the narrowing cast
  // sees only the allowed range.
  half_db = std::clamp(half_db, kScopeRefMinHalfDb, kScopeRefMaxHalfDb);
  scope_.take_ref(half_db);
  send(cmd::SetScopeRef{static_cast<std::int8_t>(half_db)});
}

void App::set_scope_speed(std::uint8_t speed) {
  if (speed > static_cast<std::uint8_t>(ScopeSpeed::Slow)) return;
  scope_.take_speed(speed);
  send(cmd::SetScopeSpeed{speed});
}

void App::tune_from_scope(std::uint64_t hz) {
  // The limit comes after the rounding, because rounding to a step can move a frequency upwards
  // past it.
  const std::uint64_t rounded = std::min(scope::round_to_step(hz, radio_.vfo_step), kHighestFrequencyHz);
  set_frequency(static_cast<std::int64_t>(rounded));
}

void App::step_frequency(int steps) {
  // Signed arithmetic lets negative steps tune down: from 7'100'000 with a step of 1'000, -3 gives
  // 7'097'000. Unsigned values would wrap below zero.
  set_frequency(static_cast<std::int64_t>(radio_.frequency) + steps * static_cast<std::int64_t>(radio_.vfo_step));
}

}  // namespace ondalink
