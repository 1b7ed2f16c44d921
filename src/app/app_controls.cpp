// The operator's actions on the radio: every control of the main window ends here.
#include <cmath>

#include "app/app.hpp"
#include "app/tuning_steps.hpp"

namespace ondalink {

namespace {
// Signed copies of the limits, so a target tuned below zero stays negative and clamps to the
// lowest frequency instead of wrapping to a huge unsigned value.
constexpr auto kLowestHz = static_cast<std::int64_t>(kLowestFrequencyHz);
constexpr auto kHighestHz = static_cast<std::int64_t>(kHighestFrequencyHz);
constexpr std::chrono::milliseconds kBlinkRepaint{150};
}  // namespace

// Ends without a stamp or a command when the clamped value is already the one shown, so pushing on
// against a band limit sends nothing.
void App::set_frequency(std::int64_t hz) {
  const auto clamped = static_cast<std::uint64_t>(std::clamp(hz, kLowestHz, kHighestHz));
  if (clamped == radio_.frequency) return;
  radio_.frequency = clamped;
  // The shown frequency and the active VFO's own copy are written together; changing one alone
  // would leave the two out of step.
  radio_.active_frequency() = clamped;
  stamp_local_change();
  send(cmd::SetFrequency{clamped});
  refresh_stations();
}

void App::tune_to(std::uint64_t hz, Mode mode) {
  // A value too large for the signed type would turn negative in the cast and clamp to the lowest
  // frequency, so it is capped at the highest first.
  set_frequency(hz > static_cast<std::uint64_t>(kHighestHz) ? kHighestHz : static_cast<std::int64_t>(hz));
  radio_.mode = radio_.active_mode() = mode;
  stamp_local_change();
  send(cmd::SetMode{radio_.mode, radio_.filter});
  send(cmd::SetDataMode{radio_.is_data_mode});
  // Not redundant: set_frequency skips its refresh when the frequency is unchanged, and otherwise
  // runs it before the new mode is stored.
  refresh_stations();
}

void App::select_vfo(std::uint8_t vfo) {
  stamp_local_change();
  radio_.show_vfo(vfo);
  // Built from active_vfo after show_vfo has run, so the command follows the state now held; true
  // stands for VFO B.
  send(cmd::SelectVfo{radio_.active_vfo == 1});
}

void App::swap_vfo() {
  stamp_local_change();
  radio_.show_vfo(radio_.active_vfo == 0 ? 1 : 0);
  send(cmd::SwapVfo{});
}

void App::equalize_vfo() {
  stamp_local_change();
  RadioState& r = radio_;
  // The active VFO is the source, so the shown frequency, mode and filter need no update.
  if (r.active_vfo == 0) {
    r.frequency_b = r.frequency_a;
    r.mode_b = r.mode_a;
    r.filter_b = r.filter_a;
    r.is_data_mode_b = r.is_data_mode_a;
  } else {
    r.frequency_a = r.frequency_b;
    r.mode_a = r.mode_b;
    r.filter_a = r.filter_b;
    r.is_data_mode_a = r.is_data_mode_b;
  }
  send(cmd::EqualizeVfo{});
}

void App::toggle_split() {
  stamp_local_change();
  radio_.split_active = !radio_.split_active;
  send(cmd::SetSplit{radio_.split_active});
}

void App::set_other_frequency(std::uint64_t hz) {
  // Same limits as set_frequency, but an unchanged value is still stamped and sent.
  const std::uint64_t clamped = std::clamp(hz, kLowestFrequencyHz, kHighestFrequencyHz);
  stamp_local_change();
  radio_.other_frequency() = clamped;
  send(cmd::SetOtherFrequency{clamped});
}

void App::set_other_mode(Mode mode, bool data, std::uint8_t filter) {
  stamp_local_change();
  // CW has no data mode.
  const bool with_data = data && mode != Mode::Cw;
  radio_.other_mode() = mode;
  radio_.other_is_data_mode() = with_data;
  radio_.other_filter() = filter;
  send(cmd::SetOtherMode{mode, with_data, filter});
}

void App::select_mode(Mode mode) {
  stamp_local_change();
  radio_.mode = radio_.active_mode() = mode;
  send(cmd::SetMode{radio_.mode, radio_.filter});
  send(cmd::SetDataMode{radio_.is_data_mode});
}

void App::toggle_data_mode() {
  stamp_local_change();
  radio_.is_data_mode = radio_.active_is_data_mode() = !radio_.is_data_mode;
  send(cmd::SetDataMode{radio_.is_data_mode});
}

void App::select_filter(std::uint8_t filter) {
  stamp_local_change();
  radio_.filter = radio_.active_filter() = filter;
  // The filter has no command of its own here: it travels with the mode, so the current mode is
  // sent again.
  send(cmd::SetMode{radio_.mode, radio_.filter});
  send(cmd::SetDataMode{radio_.is_data_mode});
}

void App::select_preamp(std::uint8_t preamp) {
  stamp_local_change();
  radio_.preamp = preamp;
  send(cmd::SetPreamp{preamp});
}

void App::select_agc(std::uint8_t agc) {
  stamp_local_change();
  radio_.agc = agc;
  send(cmd::SetAgc{agc});
}

void App::toggle_attenuator() {
  stamp_local_change();
  radio_.attenuator = !radio_.attenuator;
  send(cmd::SetAttenuator{radio_.attenuator});
}

void App::toggle_tuner() {
  stamp_local_change();
  radio_.tuner = !radio_.tuner;
  send(cmd::SetTuner{radio_.tuner});
}

// Sends nothing to the radio: the lock is held in the program, and handle_ptt_keys passes it on
// with each space key decision.
void App::toggle_tx_lock() {
  radio_.tx_lock = !radio_.tx_lock;
  stamp_local_change();
}

void App::select_step_digit(int position, int digit_count) {
  if (const auto step = step_of_digit(position, digit_count)) radio_.vfo_step = *step;
}

// Moves right and up add, left and down subtract, and every 5 units make one tuning step. From an
// empty accumulator, dx = 12 with dy = 0 gives 2 steps and leaves 2 units for the next drag.
void App::drag_knob(float dx, float dy) {
  const float d = dx - dy;
  if (d == 0.0f) return;
  knob_angle_ += 0.05f * d;
  knob_accumulator_ += d;
  // Truncation towards zero treats both directions alike: -12 gives -2 steps and leaves -2, where
  // rounding down would already step at -1.
  const auto steps = static_cast<std::int64_t>(std::trunc(knob_accumulator_ / 5.0f));
  if (steps == 0) return;
  knob_accumulator_ -= 5.0f * static_cast<float>(steps);
  set_frequency(static_cast<std::int64_t>(radio_.frequency) + steps * static_cast<std::int64_t>(radio_.vfo_step));
}

void App::handle_keys(const KeyInput& in) {
  handle_ptt_keys(in);
  handle_tuning_keys(in);
}

void App::handle_ptt_keys(const KeyInput& in) {
  const bool may_key = radio_.connected && in.keyboard_free && in.pointer_in_window && in.window_focused;
  // Asked afresh for each event: the one before may have keyed or unkeyed.
  const auto context = [&] { return TransmitKeys::SpaceContext{may_key, radio_.tx_lock, radio_.ptt_active}; };
  for (const KeyEvent& event : in.events) act_on(transmit_.space_event(event, context()));
  // Runs on every call, even without key events, so a change of window focus alone can lead to an
  // action.
  act_on(transmit_.window_focus(in.window_focused, context()));
}

void App::act_on(TransmitKeys::Ask ask) {
  switch (ask) {
    case TransmitKeys::Ask::Nothing: break;
    case TransmitKeys::Ask::Key: set_ptt(true, KeySource::Space); break;
    case TransmitKeys::Ask::Unkey: unkey(); break;
    case TransmitKeys::Ask::Toggle: toggle_ptt(); break;
  }
}

void App::handle_tuning_keys(const KeyInput& in) {
  if (!over_frequency_display_) return;
  request_repaint_after(kBlinkRepaint);
  // Both values are read again at each use, since an earlier event of the same batch may have
  // changed them: Left then Up tunes by the larger step.
  const auto step = [&] { return static_cast<std::int64_t>(radio_.vfo_step); };
  const auto tuned = [&] { return static_cast<std::int64_t>(radio_.frequency); };
  // Only the sign of the wheel counts, so a movement of 3 is still one step. It comes before the
  // keyboard check and works while the keyboard is taken.
  if (in.wheel != 0.0f) set_frequency(in.wheel > 0.0f ? tuned() + step() : tuned() - step());
  if (!in.keyboard_free) return;
  // Every press counts, auto-repeat included: holding an arrow keeps tuning.
  for (const KeyEvent& event : in.events) {
    if (event.action == KeyAction::Release) continue;
    switch (event.key) {
      case Key::Left:
        // With no larger step to offer, the current one stays.
        if (const auto larger = next_larger_step(radio_.vfo_step)) radio_.vfo_step = *larger;
        break;
      case Key::Right:
        if (const auto smaller = next_smaller_step(radio_.vfo_step)) radio_.vfo_step = *smaller;
        break;
      case Key::Up: set_frequency(tuned() + step()); break;
      case Key::Down: set_frequency(tuned() - step()); break;
      // Already handled by handle_ptt_keys, whether or not the pointer is over the frequency.
      case Key::Space: break;
    }
  }
}

}  // namespace ondalink
