#include "app/app.hpp"

#include "app/settings.hpp"
#include "app/overloaded.hpp"
#include "app/shown_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ondalink {

App::App(AppServices services) : services_(std::move(services)) {
  // Built in this order: serial ports, database and memories, settings, the
  // schedule lists, the help text; then the fields that start fresh.
  if (!services_.start_notice.empty()) status_text_ = services_.start_notice;
  if (auto ports = services_.list_ports()) available_ports_ = std::move(*ports);
  memories_ = db::init_database(database());
  const auto stored = db::read_settings(database());
  port_is_default_ = !stored.contains("port_name");
  apply_settings(radio_, stored, default_port_name(available_ports_));
  refresh_stations();
  load_wiki_text();
  radio_.last_local_change = now();
  autosave_.emplace(database(), settings_rows(radio_));
  sharing_.radio().publish(rig_snapshot(radio_));
  sharing_.type_address(radio_.rigctl_listen);
  if (services_.share_radio) apply_sharing_settings();
}

App::~App() {
  // The unkey is queued before the clients go: their own unkeys would find no link.
  if (radio_.connected) disconnect();
  sharing_.stop();
}

UtcTime App::begin_frame() {
  frame_utc_ = utc_time_from_seconds(clock().utc_seconds());
  apply_messages();
  // The next frame's messages start with a status text again.
  messages_taken_ = false;
  return frame_utc_;
}

void App::take_status_text() {
  if (!status_rx_) return;
  if (auto text = status_rx_->try_receive()) {
    status_text_ = std::move(*text);
  } else if (status_rx_->closed()) {
    status_rx_.reset();  // the download has said everything: it may be started again
    schedule_changed();
  }
}

bool App::take_messages() {
  apply_messages();
  const ShownSummary shown = shown_summary(*this, utc_time_from_seconds(clock().utc_seconds()));
  const bool changed = shown != drawn_;
  meters_only_changed_ = changed && shown.rest == drawn_.rest && !status_waiting();
  // Nothing to show: the next message may open a frame of its own, status text first.
  if (!changed) messages_taken_ = false;
  return changed || status_waiting();
}

void App::apply_messages() {
  serve_clients();
  if (!messages_taken_) {
    take_status_text();
    messages_taken_ = true;
  }
  EventBatch batch;
  while (RadioLink* link = connection_.link()) {
    auto event = link->next_event();
    if (!event) break;
    apply_event(*event, batch);
  }
  // A worker that ended without a word (it could not even report its failure)
  // must not leave the window showing a live radio_.
  if (!batch.link_lost && radio_.connected && connection_.link() && connection_.link()->ended()) {
    batch.link_lost = "Liaison série perdue : la liaison s'est arrêtée";
  }
  if (batch.link_lost) {
    const std::string lost_port = connection_.in_use() ? connection_.in_use()->port_name : radio_.port_name;
    disconnect();
    status_text_ = std::move(*batch.link_lost);
    if (radio_.auto_reconnect) {
      // The status line now tells of the retries; the cause stays on standard error.
      std::fprintf(stderr, "%s\n", status_text_.c_str());
      start_retrying(lost_port);
    }
  }
  retry_connection();
  if (batch.radio_back && radio_.connected) {
    send_opening_sequence();
    // Switched off and on, the radio streams no more: ask again.
    scope_.stream_lost();
  }
  follow_scope_window();
  if (batch.frequency_changed) refresh_stations();
  // The link enforces the limit the window sets.
  transmit_.shared()->set_timeout_s(radio_.tx_timeout_s);
  show_transmit_state();
  follow_morse_key();
  follow_meter_demand();
  sharing_.radio().publish(rig_snapshot(radio_));
}

void App::note_drawn() {
  drawn_ = shown_summary(*this, frame_utc_);
}

void App::follow_unseen() {
  begin_frame();
  end_frame();
}

bool App::held() const { return now() - radio_.last_local_change < kLocalChangeHoldOff; }

void App::apply_event(const RadioEvent& event, EventBatch& batch) {
  const bool drop_polled = held();
  RadioState& r = radio_;
  std::visit(
      Overloaded{
          [&](const evt::Meter& e) {
            switch (static_cast<MeterKind>(e.kind)) {
              case MeterKind::SMeter: r.s_meter = e.value; break;
              case MeterKind::PowerOutput: r.po_meter = e.value; break;
              case MeterKind::Swr: r.swr_meter = e.value; break;
              case MeterKind::Alc: r.alc_meter = e.value; break;
              case MeterKind::Compression: r.comp_meter = e.value; break;
              case MeterKind::DrainVoltage: r.vd_meter = e.value; break;
              case MeterKind::DrainCurrent: r.id_meter = e.value; break;
            }
          },
          // What is believed of the transmitter is the shared transmit state's.
          [&](const evt::Transmitting&) {},
          [&](const evt::TransmitStopped& e) {
            status_text_ = e.why == evt::TransmitStopped::Why::Timeout ? tx_timeout_text(e.seconds)
                                                                       : std::string(kUnexpectedTxText);
          },
          [&](const evt::LinkLost& e) { batch.link_lost = e.text; },
          [&](const evt::RadioSilent& e) {
            if (!e.silent) {
              r.heard = true;
              if (!r.silent) return;
              r.silent = false;
              status_text_ = kRadioBackText;
              // The radio may have been switched off and on: bring it back to what the window shows.
              batch.radio_back = true;
              return;
            }
            if (r.silent) return;
            r.silent = true;
            // Readings stop; the meters fall to rest rather than freeze at the last one.
            r.s_meter = r.po_meter = r.swr_meter = r.alc_meter = r.comp_meter = r.vd_meter = r.id_meter = 0;
            status_text_ = kRadioSilentText;
          },
          [&](const evt::SpeedFound& e) {
            r.baud_rate = e.baud_rate;
            connection_.speed_found(e.baud_rate);
            status_text_ = speed_found_text(e.baud_rate);
          },
          [&](const evt::Sweep& e) { take_sweep(e.sweep); },
          [&](const auto& polled) {
            if (drop_polled) return;
            using E = std::decay_t<decltype(polled)>;
            if constexpr (std::is_same_v<E, evt::Frequency>) {
              // The frequency is polled every few hundred milliseconds; the schedule
              // look-ups follow only a real change.
              if (r.frequency != polled.hz) batch.frequency_changed = true;
              r.frequency = polled.hz;
              r.active_frequency() = polled.hz;
            } else if constexpr (std::is_same_v<E, evt::ModeFilter>) {
              r.mode = r.active_mode() = polled.mode;
              r.filter = r.active_filter() = polled.filter;
              r.is_data_mode = r.active_is_data_mode() = polled.data;
            } else if constexpr (std::is_same_v<E, evt::OtherFrequency>) {
              r.other_frequency() = polled.hz;
            } else if constexpr (std::is_same_v<E, evt::OtherModeFilter>) {
              r.other_mode() = polled.mode;
              r.other_filter() = polled.filter;
              r.other_is_data_mode() = polled.data;
            } else if constexpr (std::is_same_v<E, evt::Vfo>) {
              r.show_vfo(polled.vfo_b ? 1 : 0);
            } else if constexpr (std::is_same_v<E, evt::Split>) {
              r.split_active = polled.on;
            } else if constexpr (std::is_same_v<E, evt::Level>) {
              r.level(polled.level) = polled.value;
            } else if constexpr (std::is_same_v<E, evt::Switch>) {
              r.is_on(polled.which) = polled.on;
            } else if constexpr (std::is_same_v<E, evt::Preamp>) {
              r.preamp = polled.value;
            } else if constexpr (std::is_same_v<E, evt::Attenuator>) {
              r.attenuator = polled.on;
            } else if constexpr (std::is_same_v<E, evt::Agc>) {
              r.agc = polled.value;
            } else if constexpr (std::is_same_v<E, evt::Tuner>) {
              r.tuner = polled.on;
            } else if constexpr (std::is_same_v<E, evt::ScopeRef>) {
              scope_.take_ref(polled.half_db);
            } else if constexpr (std::is_same_v<E, evt::ScopeSpeed>) {
              scope_.take_speed(polled.speed);
            }
          },
      },
      event);
}

void App::send(RadioCommand command) {
  if (radio_.connected && connection_.link()) connection_.link()->send(std::move(command));
}

void App::stamp_local_change() { radio_.last_local_change = now(); }

void App::connect() {
  if (radio_.connected) return;  // one link at a time
  connection_.stop_retrying();
  if (auto error = start_link(radio_.port_name)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    status_text_ = std::move(*error);
    return;
  }
  // The operator's own connect closes the settings; a reconnection leaves them as they are.
  windows_.set_open(ToolWindow::Com, false);
}

std::optional<std::string> App::start_link(const std::string& port_name) {
  std::string usb_serial;
  for (const SerialPortInfo& port : available_ports_) {
    if (port.name == port_name) usb_serial = port.usb_serial;
  }
  if (auto error = connection_.open(port_name, radio_.baud_rate, std::move(usb_serial))) return error;
  // A reconnection under another name does not replace a name being typed.
  if (!port_being_typed_) radio_.port_name = port_name;
  radio_.connected = true;
  meters_slow_ = false;
  sharing_.radio().set_unkey_path([transmit = transmit_.shared(), unkey_tx = connection_.link()->sender()] {
    transmit->unkey();
    unkey_tx.send(cmd::SetPtt{false});
  });
  radio_.heard = false;
  radio_.silent = false;
  // Nothing may key the radio at connect: the opening sequence ends with an unkey.
  transmit_.shared()->unkey();
  show_transmit_state();
  send_opening_sequence();
  follow_scope_window();
  return std::nullopt;
}

std::shared_ptr<const LineCounters> App::line_counters() const {
  if (!radio_.connected || !connection_.link()) return nullptr;
  return connection_.link()->counters();
}

void App::start_retrying(std::string port_name) {
  connection_.retry_at(std::move(port_name), now() + kReconnectInterval);
  status_text_ = kRetryText;
  request_repaint_after(kReconnectInterval);
}

void App::retry_connection() {
  const auto retry_at = connection_.retry_time();
  if (!retry_at) return;
  if (now() < *retry_at) {
    // Asked again each frame, as every later frame is: the scheduler keeps only the
    // earliest instant, and a frame served for an earlier one (the scope's) forgets it.
    services_.repaint->request_at(*retry_at);
    return;
  }
  std::string candidate = connection_.retry_port();
  // A USB adapter is looked for by its serial number among the ports there are now.
  if (connection_.retry_needs_ports()) {
    if (auto ports = services_.list_ports()) {
      available_ports_ = std::move(*ports);
      candidate = connection_.retry_candidate(available_ports_);
    }
  }
  if (!candidate.empty() && !start_link(candidate)) {
    connection_.stop_retrying();
    status_text_ = "Reconnecté à " + candidate;
    return;
  }
  connection_.retry_at(connection_.retry_port(), now() + kReconnectInterval);
  request_repaint_after(kReconnectInterval);
}

void App::send_opening_sequence() {
  const RadioState& r = radio_;
  send(cmd::SelectVfo{r.active_vfo == 1});
  send(cmd::SetFrequency{r.frequency});
  send(cmd::SetMode{r.mode, r.filter});
  send(cmd::SetDataMode{r.is_data_mode});
  send(cmd::SetSplit{r.split_active});
  for (const LevelDescription& level : kLevels) send(cmd::SetLevel{level.level, r.level(level.level)});
  for (const SwitchDescription& entry : kSwitches) send(cmd::SetSwitch{entry.which, r.is_on(entry.which)});
  send(cmd::SetPreamp{r.preamp});
  send(cmd::SetAttenuator{r.attenuator});
  send(cmd::SetAgc{r.agc});
  send(cmd::SetTuner{r.tuner});
  send(cmd::SetPtt{false});
}

void App::disconnect() {
  connection_.stop_retrying();
  sharing_.radio().set_unkey_path({});
  // Whatever is believed: a key on its way, or a report not yet in, must not keep the carrier on.
  transmit_.shared()->unkey();
  RadioLink* link = connection_.link();
  if (link) link->send(cmd::SetPtt{false});
  // The radio keeps streaming its sweeps to whoever listens unless told otherwise.
  if (scope_.streaming() && link) link->send(cmd::SetScopeOutput{false});
  scope_.set_streaming(false);
  connection_.close();
  radio_.connected = false;
  show_transmit_state();
}

void App::refresh_ports() {
  auto ports = services_.list_ports();
  if (!ports) return;
  available_ports_ = std::move(*ports);
  // Until the operator has a port of their own, offer the radio as soon as it appears.
  if (port_is_default_ && !available_ports_.empty()) radio_.port_name = default_port_name(available_ports_);
}

void App::choose_port(std::string name) {
  radio_.port_name = std::move(name);
  port_is_default_ = false;
}

void App::set_tx_timeout(std::uint32_t seconds) { radio_.tx_timeout_s = std::min<std::uint32_t>(seconds, 3600); }

void App::show_window(ToolWindow window, bool open) { windows_.set_open(window, open); }

void App::refresh_stations() {
  ++station_refreshes_;
  search_results_ = db::search_eibi(database(), search_text_, radio_.frequency);
  probable_stations_ = db::find_probable_stations(database(), radio_.frequency);
}

void App::recall_memory(const MemoryEntry& memory) {
  RadioState& r = radio_;
  r.frequency = r.active_frequency() = memory.frequency;
  r.mode = r.active_mode() = memory.mode;
  r.is_data_mode = r.active_is_data_mode() = memory.is_data;
  r.filter = r.active_filter() = memory.filter;
  r.preamp = memory.preamp;
  stamp_local_change();
  send(cmd::SetFrequency{memory.frequency});
  send(cmd::SetMode{memory.mode, memory.filter});
  send(cmd::SetDataMode{memory.is_data});
  send(cmd::SetPreamp{memory.preamp});
  refresh_stations();
}

void App::start_schedule_download() {
  if (schedule_download_running()) return;
  status_rx_ = db::start_eibi_download(database(), services_.schedule_server, services_.repaint->handle());
}

bool App::search_station_on_web(std::string_view name, std::uint64_t hz) {
  return services_.open_url && services_.open_url(station_search_url(services_.web_search_host, name, hz));
}

void App::end_frame() {
  // Several status texts may wait: each gets a frame of its own.
  if (status_waiting()) request_repaint();
  follow_scope_window();
  // The UTC clock and the on-air marks change with the minute, link or no link.
  const std::int64_t to_next_minute = 60 - frame_utc_.seconds % 60;
  services_.repaint->request_at(now() + std::chrono::seconds(to_next_minute));

  if (const auto again = autosave_->follow(settings_rows(radio_), now())) services_.repaint->request_at(*again);
}

void App::on_exit() {
  disconnect();
  autosave_->save_now(settings_rows(radio_), db::kBusyTimeoutMs);
}

void App::request_repaint() { services_.repaint->request_now(); }

void App::request_repaint_after(std::chrono::milliseconds delay) {
  services_.repaint->request_at(now() + delay);
}

}  // namespace ondalink
