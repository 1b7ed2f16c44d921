// The transmit time-out: however the transmitter was keyed, it is unkeyed once it
// has transmitted for longer than the operator allows.
#include <string>

#include "gui/app/state/app.hpp"

namespace ondalink {

std::string speed_found_text(std::uint32_t baud_rate) {
  return "La radio répond à " + std::to_string(baud_rate) + " bauds : vitesse enregistrée";
}

std::string tx_timeout_text(std::uint32_t seconds) {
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
  return "TX coupé : durée maximale d'émission atteinte (" + figure + ")";
}

void App::follow_transmit_time() {
  if (!radio.ptt_active) {
    transmitting_since_.reset();
    return;
  }
  // Counted from the first sign of transmission: our command or the radio's report.
  if (transmitting_since_) return;
  transmitting_since_ = now();
  if (radio.tx_timeout_s > 0) services_.repaint->request_at(*transmitting_since_ + std::chrono::seconds(radio.tx_timeout_s));
}

void App::enforce_tx_timeout() {
  if (!transmitting_since_ || radio.tx_timeout_s == 0) return;
  const auto limit = std::chrono::seconds(radio.tx_timeout_s);
  if (now() - *transmitting_since_ < limit) {
    // The limit may have been changed while transmitting: make sure a frame comes at the new one.
    services_.repaint->request_at(*transmitting_since_ + limit);
    return;
  }
  unkey();
  status_text = tx_timeout_text(radio.tx_timeout_s);
}

}  // namespace ondalink
