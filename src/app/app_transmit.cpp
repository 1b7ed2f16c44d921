// The transmitter as the window knows it: the keys and unkeys the operator and
// the clients ask for, recorded in the shared transmit state the link's guard
// acts on; the time-out and the unkeys nobody asked for come from the guard.
#include <string>

#include "app/app.hpp"
#include "radio/morse.hpp"

namespace ondalink {

std::string speed_found_text(std::uint32_t baud_rate) {
  return "La radio répond à " + std::to_string(baud_rate) + " bauds : vitesse enregistrée";
}

namespace {

// "3 min", "45 s", "2 min 30 s".
std::string duration_text(std::uint32_t seconds) {
  const std::uint32_t minutes = seconds / 60;
  const std::uint32_t rest = seconds % 60;
  std::string figure;
  if (minutes == 0) {
    figure = std::to_string(rest) + " s";
  } else if (rest == 0) {
    figure = std::to_string(minutes) + " min";
  } else {
    figure = std::to_string(minutes) + " min " + std::to_string(rest) + " s";
  }
  return figure;
}

}  // namespace

std::string tx_timeout_text(std::uint32_t seconds) {
  return "TX coupé : durée maximale d'émission atteinte (" + duration_text(seconds) + ")";
}

std::string tx_timeout_setting_text(std::uint32_t seconds) {
  if (seconds == 0) return std::string(kNoTxLimitText);
  return "Durée maximale d'émission : " + duration_text(seconds);
}

void App::set_ptt(bool on, KeySource source) {
  if (on && !radio_.connected) return;
  transmit_.record(on, source);
  send(cmd::SetPtt{on});
  stamp_local_change();
  show_transmit_state();
  request_repaint();
}

void App::show_transmit_state() {
  radio_.ptt_active = transmit_.refresh().transmitting;
}

void App::unkey() {
  set_ptt(false, KeySource::Button);
}

void App::send_morse(const std::string& keyer_text) {
  // The mode may have changed since the client asked: the keyer sends in CW only.
  if (!radio_.connected || radio_.mode != Mode::Cw) return;
  const TransmitState& transmit = *transmit_.shared();
  const bool keys_here = !transmit.keyed();
  if (keys_here) set_ptt(true, KeySource::Client);
  // Under a key of someone else's, the keyer stops when that key ends: nothing to time.
  if (keys_here || morse_key_.holds(transmit.request())) {
    const int wpm = keyer_wpm(radio_.level(Level::KeyerSpeed));
    morse_key_.text_given(now(), morse_duration(keyer_text, wpm), transmit.request());
  }
  for (const std::string& frame : morse_frames(keyer_text)) send(cmd::morse_frame_command(frame));
  follow_morse_key();
}

void App::follow_morse_key() {
  if (!morse_key_.until()) return;
  if (!morse_key_.holds(transmit_.shared()->request())) {
    morse_key_.forget();  // unkeyed, cut, or keyed again by someone since
    return;
  }
  if (morse_key_.due(now())) {
    morse_key_.forget();
    set_ptt(false, KeySource::Client);
    return;
  }
  services_.repaint->request_at(*morse_key_.until());
}

void App::toggle_ptt() {
  if (!radio_.connected) return;
  set_ptt(transmit_.button_keys(), KeySource::Button);
}

}  // namespace ondalink
