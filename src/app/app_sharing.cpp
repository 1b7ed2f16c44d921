// Other station programs working the radio through this one.
#include "app/app.hpp"
#include "app/overloaded.hpp"

namespace ondalink {

// Reads both settings from radio_, so callers must store their change there before calling it.
void App::apply_sharing_settings() { sharing_.listen(radio_.rigctl_enabled, radio_.rigctl_listen); }

void App::enable_sharing(bool on) {
  radio_.rigctl_enabled = on;
  apply_sharing_settings();
}

// The address is normalised first, and that form is what gets compared, stored and listened on. An
// unchanged address returns early only while already listening; otherwise entering it again makes
// another attempt.
void App::set_sharing_address(std::string address) {
  address = typed_sharing_address(address);
  sharing_.type_address(address);
  if (address == radio_.rigctl_listen && sharing_.listening()) return;
  radio_.rigctl_listen = std::move(address);
  apply_sharing_settings();
}

// Takes the waiting requests in one batch and carries them out in order, then checks the status
// once for the whole batch.
void App::serve_clients() {
  for (const ClientRequest& request : sharing_.radio().take_requests()) carry_out(request);
  // A client coming or going changes the status line.
  if (sharing_.status_changed()) request_repaint();
}

void App::carry_out(const ClientRequest& request) {
  // An unkey always goes out; anything else only to a connected radio_.
  if (const auto* ptt = std::get_if<client::SetPtt>(&request); ptt && !ptt->on) {
    if (!radio_.connected) return;
    // The unkey is already on its way, so only the display is refreshed; set_ptt would record and
    // send a second one.
    if (ptt->sent) {
      show_transmit_state();
    } else {
      set_ptt(false, KeySource::Client);
    }
    return;
  }
  if (!radio_.connected) return;
  // One handler per request type. Split, attenuator and tuner offer only a toggle here, so each
  // handler compares first: asking for "on" when it is already on must not switch it off.
  std::visit(Overloaded{
                 [&](const client::SetFrequency& r) { set_frequency(static_cast<std::int64_t>(r.hz)); },
                 [&](const client::SetMode& r) {
                   // Filter and data mode are written to both the current fields and the active
                   // ones before select_mode runs. Without a filter in the request, both keep
                   // their value.
                   if (r.filter) radio_.filter = radio_.active_filter() = *r.filter;
                   radio_.is_data_mode = radio_.active_is_data_mode() = r.data;
                   select_mode(r.mode);
                 },
                 [&](const client::SetSplit& r) {
                   if (r.on != radio_.split_active) toggle_split();
                 },
                 [&](const client::SetPtt& key) {
                   // Only a key-down gets here, since unkeys returned above. The count taken when
                   // the client asked goes along, so a key overtaken by a later unkey is dropped:
                   // asked at 4 unkeys, it is void once a fifth has gone out.
                   sharing_.radio().key_unless_unkeyed(key.unkeys_before, [&] {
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
                 [&](const client::SetOtherFrequency& r) { set_other_frequency(r.hz); },
                 [&](const client::SetOtherMode& r) { set_other_mode(r.mode, r.data, r.filter); },
                 [&](const client::SendMorse& r) {
                   // send_morse may key the transmitter itself, so it runs under the same check as
                   // a plain key.
                   sharing_.radio().key_unless_unkeyed(r.unkeys_before, [&] { send_morse(r.text); });
                 },
             },
             request);
}

}  // namespace ondalink
