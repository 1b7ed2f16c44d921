#include "app/app.hpp"

namespace ondalink {

void App::set_window_shown(bool shown) {
  if (shown == window_shown_) return;
  window_shown_ = shown;
  follow_meter_demand();
}

void App::follow_meter_demand() {
  const SteadyTime t = now();
  SharedRadio& shared = sharing_.radio();
  meter_demand_.take_client_reads(shared.meter_reads(), t);
  const bool on_screen = window_shown_ || (windows_.is_open(ToolWindow::Scope) && scope_.streaming());
  const bool slow = radio_.connected && !meter_demand_.wanted(on_screen, t);
  // Only the clients want the meter: once they fall quiet, a frame lets it slow down.
  if (!on_screen && meter_demand_.clients_reading(t)) services_.repaint->request_at(*meter_demand_.clients_quiet_at());
  // A client's meter read wakes the interface only when it has something to change.
  shared.wake_on_meter_read(slow);
  if (radio_.connected && slow != meters_slow_) {
    send(cmd::SetMeterPace{slow});
    meters_slow_ = slow;
  }
}

}  // namespace ondalink
