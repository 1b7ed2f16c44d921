// Other station programs working the radio through this one.
#include "app/app.hpp"
#include "app/overloaded.hpp"

namespace ondalink {

void App::apply_sharing_settings() {
  // The old server lets go of its address first: the new one may want the same.
  sharing_.reset();
  if (!radio_.rigctl_enabled) return;
  sharing_ = std::make_unique<RadioSharing>(radio_.rigctl_listen, shared_radio_,
                                            [repaint = services_.repaint] { repaint->request_now(); });
}

void App::enable_sharing(bool on) {
  radio_.rigctl_enabled = on;
  apply_sharing_settings();
}

void App::set_sharing_address(std::string address) {
  // Spaces around a pasted address are not part of it.
  const auto first = address.find_first_not_of(" \t");
  const auto last = address.find_last_not_of(" \t");
  address = first == std::string::npos ? std::string(kDefaultSharingAddress) : address.substr(first, last - first + 1);
  sharing_address_text_ = address;
  if (address == radio_.rigctl_listen && sharing_) return;
  radio_.rigctl_listen = std::move(address);
  apply_sharing_settings();
}

std::string App::sharing_status() const {
  if (!sharing_) return "Partage désactivé";
  return sharing_status_text(sharing_->status());
}

std::uint16_t App::sharing_port() const {
  if (!sharing_) return 0;
  const auto status = sharing_->status();
  return status.listening ? status.port : 0;
}

void App::serve_clients() {
  for (const ClientRequest& request : shared_radio_->take_requests()) carry_out(request);
  // A client coming or going changes the status line.
  if (std::string status = sharing_status(); status != shown_sharing_status_) {
    shown_sharing_status_ = std::move(status);
    request_repaint();
  }
}

void App::carry_out(const ClientRequest& request) {
  // An unkey always goes out; anything else only to a connected radio_.
  if (const auto* ptt = std::get_if<client::SetPtt>(&request); ptt && !ptt->on) {
    if (!radio_.connected) return;
    if (ptt->sent) {
      show_transmit_state();
    } else {
      set_ptt(false, KeySource::Client);
    }
    return;
  }
  if (!radio_.connected) return;
  std::visit(Overloaded{
                 [&](const client::SetFrequency& r) { set_frequency(static_cast<std::int64_t>(r.hz)); },
                 [&](const client::SetMode& r) {
                   if (r.filter) radio_.filter = radio_.active_filter() = *r.filter;
                   radio_.is_data_mode = radio_.active_is_data_mode() = r.data;
                   select_mode(r.mode);
                 },
                 [&](const client::SelectVfo& r) {
                   if (r.vfo != radio_.active_vfo) select_vfo(r.vfo);
                 },
                 [&](const client::SetSplit& r) {
                   if (r.on != radio_.split_active) toggle_split();
                 },
                 [&](const client::SetPtt& key) {
                   shared_radio_->key_unless_unkeyed(key, [&] {
                     set_ptt(true, KeySource::Client);
                   });
                 },
                 [&](const client::SetLevel& r) { set_level(r.level, r.value); },
                 [&](const client::SetSwitch& r) { set_switch(r.which, r.on); },
                 [&](const client::SetPreamp& r) { select_preamp(r.preamp); },
                 [&](const client::SetAttenuator& r) {
                   if (r.on != radio_.attenuator) toggle_attenuator();
                 },
                 [&](const client::SetAgc& r) { select_agc(r.agc); },
                 [&](const client::SetTuner& r) {
                   if (r.on != radio_.tuner) toggle_tuner();
                 },
             },
             request);
}

}  // namespace ondalink
