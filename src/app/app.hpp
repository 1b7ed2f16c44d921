#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "base/version.hpp"
#include "comm/serial_link.hpp"
#include "comm/port_list.hpp"
#include "database/csv_backup.hpp"
#include "database/database.hpp"
#include "database/memory_store.hpp"
#include "database/eibi_download.hpp"
#include "database/eibi_store.hpp"
#include "database/settings_store.hpp"
#include "app/web_search.hpp"
#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"
#include "app/clock.hpp"
#include "app/key_events.hpp"
#include "radio/levels.hpp"
#include "app/memory_editor.hpp"
#include "app/memory_form.hpp"
#include "app/meter_demand.hpp"
#include "app/morse_key.hpp"
#include "app/radio_connection.hpp"
#include "app/sharing_service.hpp"
#include "app/radio_state.hpp"
#include "app/repaint_scheduler.hpp"
#include "scope/sweep_history.hpp"
#include "app/scope_feed.hpp"
#include "app/settings_autosave.hpp"
#include "app/shown_summary.hpp"
#include "app/tool_windows.hpp"
#include "app/transmit_keys.hpp"

namespace ondalink {

inline constexpr std::string_view kInitialStatusText = "Prêt (memories.db actif)";

// What the status line says while the radio is silent, and when it speaks again.
inline constexpr std::string_view kRadioSilentText =
    "Aucune réponse de la radio : vérifiez l'alimentation, la vitesse CI-V et l'adresse 94h";
inline constexpr std::string_view kRadioBackText = "La radio répond de nouveau";
inline constexpr std::string_view kRetryText = "Liaison perdue — nouvelle tentative dans 2 s…";
// After a lost link, the same radio is looked for this often.
inline constexpr std::chrono::milliseconds kReconnectInterval{2000};
// "La radio répond à 19200 bauds : vitesse enregistrée".
std::string speed_found_text(std::uint32_t baud_rate);

// The status text when the transmit time-out unkeys: "… atteinte (3 min)".
std::string tx_timeout_text(std::uint32_t seconds);
// "Durée maximale d'émission : 3 min", or "Sans limite de durée d'émission" for 0.
std::string tx_timeout_setting_text(std::uint32_t seconds);
inline constexpr std::string_view kNoTxLimitText = "Sans limite de durée d'émission";
// When the link unkeyed a transmission that no key explains, right after a frame of ours.
inline constexpr std::string_view kUnexpectedTxText = "TX inattendu coupé";
// Shown in red while an unkey is not confirmed by the radio.
inline constexpr std::string_view kTxMaybeActiveText = "TX peut-être actif : la radio ne répond pas";
// The transmit button while the radio transmits with no key of ours (its microphone).
inline constexpr std::string_view kMicrophoneTxLabel = "TX (micro)";

// Polled values are ignored this long after the operator last changed a radio setting.
inline constexpr std::chrono::milliseconds kLocalChangeHoldOff{500};

// What the application needs from its surroundings; tests pass their own.
struct AppServices {
  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  std::shared_ptr<RepaintScheduler> repaint = std::make_shared<RepaintScheduler>();
  std::function<std::optional<std::vector<SerialPortInfo>>()> list_ports = list_serial_ports;
  PortOpener open_port = open_serial_port;
  LinkTiming link_timing{};
  std::filesystem::path database{db::kDatabaseFileName};
  db::EibiServer schedule_server = db::EibiServer::from_environment();
  std::string web_search_host{kDefaultWebSearchHost};
  std::function<bool(const std::string&)> open_url = open_in_browser;
  // Whether other station programs may reach the radio over the network as the
  // settings say; off in tests that have no use for a listening socket.
  bool share_radio = true;
  // Where the sharing clients' lines and answers are written down; none: nowhere.
  std::shared_ptr<net::ProtocolLog> protocol_log{};
  // The first status text in place of kInitialStatusText, when not empty.
  std::string start_notice{};
};

enum class SideTab : std::uint8_t { Bands, Memories, Eibi };

// The tables the CSV window backs up, in its order.
enum class BackupTable : std::uint8_t { Settings, Memories, Schedule };

// The one application object: the radio state, the link's channel ends, the lists
// shown and the state of every window. It lives on the interface thread; the
// drawing code reads its fields and calls its actions.
class App {
 public:
  explicit App(AppServices services = {});
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // Stops the link if it still runs and waits for its worker to let go of the port.
  ~App();

  // The serial ports the system listed last.
  const std::vector<SerialPortInfo>& available_ports() const { return available_ports_; }
  // The status line.
  const std::string& status_text() const { return status_text_; }
  // The memories as stored, and the schedule's stations found for the search and
  // near the tuned frequency.
  const std::vector<MemoryEntry>& memories() const { return memories_; }
  const std::vector<EibiEntry>& search_results() const { return search_results_; }
  const std::vector<EibiEntry>& probable_stations() const { return probable_stations_; }
  // The help window's text.
  const std::string& wiki_text() const { return wiki_text_; }
  // The outcome of the last backup operation, with its time: "Mémoires exportées ! /data/memories_backup.csv (14:02:11 UTC)".
  const std::string& csv_status() const { return csv_status_; }

  // The radio as the program knows it.
  const RadioState& radio() const { return radio_; }

  // --- what the window shows and the operator changes there ---
  bool window_open(ToolWindow window) const { return windows_.is_open(window); }
  void show_window(ToolWindow window, bool open = true);
  SideTab side_tab() const { return side_tab_; }
  void select_side_tab(SideTab tab) { side_tab_ = tab; }
  // The side panel's search field, as typed; refresh_stations() searches it.
  const std::string& search_text() const { return search_text_; }
  void type_search_text(std::string text) { search_text_ = std::move(text); }
  // The pointer rests on the frequency display (the wheel and the arrows tune).
  bool over_frequency_display() const { return over_frequency_display_; }
  void set_over_frequency_display(bool over) { over_frequency_display_ = over; }
  float knob_angle() const { return knob_angle_; }  // radians, growing without bound
  float knob_accumulator() const { return knob_accumulator_; }  // points of drag not yet turned into steps

  // Backup files, in the data directory unless the operator types a full path (backup_path).
  const std::string& backup_file(BackupTable table) const { return backup_files_[static_cast<std::size_t>(table)]; }
  void type_backup_file(BackupTable table, std::string typed) {
    backup_files_[static_cast<std::size_t>(table)] = std::move(typed);
  }

  // The frame's first step: reads the UTC clock, then takes the messages of the
  // other threads as take_messages() does. Returns the UTC time of the frame.
  UtcTime begin_frame();

  // Takes at most one status text, then every pending radio event, and unkeys a
  // transmission that has lasted too long. Within one frame the status text always
  // comes before the events, whether the messages are taken by a wake of the loop
  // or by the frame itself. True when a frame is worth drawing: the picture has
  // changed since the last frame drawn, or a status text is still waiting.
  bool take_messages();
  // After take_messages() returned true: what changed is only meter readings.
  bool meters_only_changed() const { return meters_only_changed_; }
  // Marks what the frame just drawn shows; called once the panels are drawn.
  void note_drawn();
  // In place of a frame while nothing of the window can be seen: takes the messages
  // and keeps the core's timers (settings saved, the minute's tick) as a frame does,
  // and draws nothing. The frame drawn when the window shows again is drawn whole.
  void follow_unseen();

  // The sending rule: only while connected, never blocking, a failed send ignored.
  void send(RadioCommand command);
  // Marks an operator change of a radio setting.
  void stamp_local_change();

  // --- operator actions on the radio ---
  // Each changes the fields at once, marks the change and sends its commands while connected.

  // Tunes, clamped to 30 kHz .. 74.8 MHz; nothing happens when that is the current frequency.
  void set_frequency(std::int64_t hz);
  // A band or a station: the frequency, then the mode (with the current filter and data flag).
  void tune_to(std::uint64_t hz, Mode mode);
  void select_vfo(std::uint8_t vfo);
  void swap_vfo();
  void equalize_vfo();
  void toggle_split();
  // The unselected VFO, tuned or set without selecting it (the transmit side of a split).
  void set_other_frequency(std::uint64_t hz);
  void set_other_mode(Mode mode, bool data, std::uint8_t filter);
  void select_mode(Mode mode);
  void toggle_data_mode();
  void select_filter(std::uint8_t filter);
  void select_preamp(std::uint8_t preamp);
  void select_agc(std::uint8_t agc);
  void toggle_attenuator();
  void toggle_tuner();
  // The transmit button. Only while connected: nothing may key the radio at connect.
  void toggle_ptt();
  void toggle_tx_lock();
  std::uint8_t level(Level which) const;
  // A fader: nothing happens when the value is the current one.
  void set_level(Level which, std::uint8_t value);
  bool is_on(Switch which) const { return radio_.is_on(which); }
  // A switch of the gains window: nothing happens when it is already so.
  void set_switch(Switch which, bool on);
  // The step a click on a digit of the frequency display selects (nothing is sent).
  void select_step_digit(int position, int digit_count);
  // One frame of dragging the knob by (dx, dy) points: right and up raise the frequency.
  void drag_knob(float dx, float dy);

  // The keyboard and wheel as the frame saw them.
  struct KeyInput {
    std::vector<KeyEvent> events;  // since the last frame, in order, auto-repeat included
    bool keyboard_free = true;     // no text field has the keyboard
    bool pointer_in_window = true;
    bool window_focused = true;  // false also while the window is hidden or iconified
    float wheel = 0.0f;
  };
  // Push-to-talk on the Space bar, then tuning by wheel and arrows while the pointer
  // rests on the frequency card.
  void handle_keys(const KeyInput& input);

  // Opens `port_name` at `baud_rate`, starts the link and pushes the whole radio
  // state to the radio. On failure the reason goes to standard error and to the status text.
  void connect();
  // Unkeys the transmitter, whatever is believed of it, and stops the link, or
  // stops looking for a lost radio.
  void disconnect();
  // The transmitter as the link's guard knows it, as of the last frame's messages.
  const TransmitView& transmit() const { return transmit_.view(); }
  // After a lost link: the radio is looked for again every kReconnectInterval.
  bool reconnecting() const { return connection_.retry_time().has_value(); }
  const std::string& reconnect_port() const { return connection_.retry_port(); }
  // The link to the radio while connected (or taken with take_link()); none otherwise.
  const RadioLink* link() const { return connection_.link(); }
  // Makes `link`, already open, the current one without the opening sequence:
  // for a link whose far end the caller drives.
  void take_link(std::unique_ptr<RadioLink> link) {
    connection_.take(std::move(link));
    meters_slow_ = false;
  }
  // Whether the window is on screen (neither iconified nor hidden), told by the
  // window each time round its loop. Off screen, with the scope's sweeps not shown
  // and no client reading a meter, the link reads the receive meter slowly.
  void set_window_shown(bool shown);
  // What the current link has set aside: echoes, collisions, other stations' frames, refusals.
  std::shared_ptr<const LineCounters> line_counters() const;
  // The COM window's port field has the keyboard (told by the window each frame).
  void set_port_being_typed(bool typed) { port_being_typed_ = typed; }
  void select_baud_rate(std::uint32_t baud_rate) { radio_.baud_rate = baud_rate; }
  void set_auto_reconnect(bool on) { radio_.auto_reconnect = on; }
  // The transmit time-out, in seconds (0: none), at most an hour.
  void set_tx_timeout(std::uint32_t seconds);
  // Asks the system for its serial ports again; the list is kept when that fails.
  void refresh_ports();
  // The operator's own choice of port, picked or typed, kept from then on over the detected default.
  void choose_port(std::string name);

  // Applies a stored memory: frequency (unclamped), mode, data flag, filter, preamplifier.
  void recall_memory(const MemoryEntry& memory);

  // Re-reads the schedule lists for the tuned frequency and the search text.
  void refresh_stations();

  // Starts downloading the schedule; its progress texts become the status text.
  void start_schedule_download();
  // While a download runs (its status texts still to come) it cannot be started again.
  bool schedule_download_running() const { return status_rx_.has_value(); }

  // Opens a web search for a station in the browser; false when nothing could be opened.
  bool search_station_on_web(std::string_view name, std::uint64_t hz);
  // How many times the station lists were refreshed since start.
  std::size_t station_refreshes() const { return station_refreshes_; }

  // The last step of every frame: writes the settings once they have stayed
  // unchanged for kSettingsSaveDelay since a change.
  void end_frame();

  // Called once when the window closes: disconnects and writes every setting.
  void on_exit();

  // --- sharing the radio over the network ---

  // Listens as rigctl_enabled and rigctl_listen now say (again, if it listened already).
  void apply_sharing_settings();
  void enable_sharing(bool on);
  // Listens at `address` from now on, as typed in sharing_address_text.
  void set_sharing_address(std::string address);
  void type_sharing_address(std::string text) { sharing_.type_address(std::move(text)); }
  // Where it listens, for how many clients, the address being typed.
  const SharingService& sharing() const { return sharing_; }

  // --- spectrum scope ---
  // The radio's sweeps while the window is open (nothing is kept while it is
  // closed), its reference and speed, the broadcasts within the span.
  const ScopeFeed& scope() const { return scope_; }
  // Each sends its setting to the radio at once; the sweeps that follow show it.
  void set_scope_half_span(std::uint32_t half_span_hz);
  void set_scope_fixed(bool fixed);
  void set_scope_ref(int half_db);
  void set_scope_speed(std::uint8_t speed);
  // A click on the scope: tunes to `hz` rounded to the tuning step.
  void tune_from_scope(std::uint64_t hz);
  // The wheel over the scope: `steps` tuning steps up, or down when negative.
  void step_frequency(int steps);
  // The sweep shown is the radio's present one: the link is up, the radio speaks
  // and a sweep came less than kSweepStaleAfter ago.
  bool scope_live() const;

  // --- memory manager ---
  // The form, the memory being edited, the last failure.
  const MemoryEditor& memory_editor() const { return memory_editor_; }
  void change_memory_draft(MemoryDraft draft) { memory_editor_.change_draft(std::move(draft)); }
  // Each writes at once and reloads the memories; a failure keeps the form and says why.
  // For 10 s after "🗑": "Mémoire « … » supprimée", which "Annuler" brings back.
  std::optional<std::string> undoable_deletion() const;
  void undo_deletion();
  void save_memory_form();
  void delete_memory(std::int32_t id);
  void edit_memory(const MemoryEntry& memory) { memory_editor_.edit(memory); }
  void capture_radio_state();
  void cancel_memory_edit() { memory_editor_.cancel(); }

  // --- CSV backup actions ---
  // A backup file as typed in the window: a relative path is taken in the data
  // directory, the database's (the working directory when it has none).
  std::filesystem::path backup_path(const std::string& typed) const;
  // Each runs to completion and sets csv_status; a failure says why and changes nothing else.
  // The settings in use are written to the table first, so the backup does not lag behind.
  void export_settings_csv();
  // Applies every key of the file to the running program as the start reads them
  // (keys not in the file keep their values), pushes them to a connected radio, and
  // has them saved as soon as the autosave runs.
  void import_settings_csv();
  void export_memories_csv();
  // Reloads the memories (the built-in ones come back when the file held none).
  void import_memories_csv();
  void export_eibi_csv();
  // Refreshes the station lists from the restored schedule.
  void import_eibi_csv();
  // An import can be undone until the next import of its kind or the program's end:
  // the table takes back what it held before, and the program takes it as after the import.
  bool import_undoable(BackupTable table) const;
  void undo_import(BackupTable table);

  // --- mini-wiki actions ---
  // info.txt, beside the database (in the working directory when the database path has none).
  std::filesystem::path wiki_file() const;
  // Start-up: wiki_text becomes the file's text. Only when there is no file at all is
  // the built-in text written there; a file that cannot be read as UTF-8 text is the
  // operator's to mend, so the built-in text is shown and the file left alone.
  void load_wiki_text();
  // "Recharger info.txt": the file's text again. When it cannot be read the text
  // shown stays as it was (false); the file is never written.
  bool reload_wiki_text();

  const std::filesystem::path& database() const { return services_.database; }
  const std::optional<LinkInUse>& link_in_use() const { return connection_.in_use(); }

  void request_repaint();
  void request_repaint_after(std::chrono::milliseconds delay);

  SteadyTime now() const { return services_.clock->now(); }
  const Clock& clock() const { return *services_.clock; }
  RepaintScheduler& repaint_scheduler() { return *services_.repaint; }

 private:
  friend struct AppTestAccess;  // tests and benchmarks set up states directly
  struct EventBatch {
    bool frequency_changed = false;
    bool radio_back = false;  // frames again after a silence
    std::optional<std::string> link_lost;
  };
  void apply_event(const RadioEvent& event, EventBatch& batch);
  // The running program takes settings just stored from a file: the keys given, as
  // the start reads them, pushed to a connected radio.
  void take_imported_settings(const std::map<std::string, std::string>& imported);
  bool held() const;
  bool status_waiting() const { return status_rx_ && (status_rx_->pending() || status_rx_->closed()); }
  void take_status_text();
  // Takes the sharing clients' requests, one status text and the radio's events.
  void apply_messages();

  void handle_ptt_keys(const KeyInput& input);
  void act_on(TransmitKeys::Ask ask);
  void handle_tuning_keys(const KeyInput& input);
  void set_ptt(bool on, KeySource source);
  // What the window shows of the transmitter, from the shared transmit state.
  void show_transmit_state();
  // Unkeys at once, whatever the program believes of the transmitter.
  void unkey();
  // A client's text for the radio's keyer, in CW: sent under the key in effect, or
  // under a key made for it that ends once the keyer should have sent it all.
  void send_morse(const std::string& keyer_text);
  // Releases the keyer's key once it is due.
  void follow_morse_key();

  void send_opening_sequence();
  // Opens the port and starts the link; the reason when it failed.
  std::optional<std::string> start_link(const std::string& port_name);
  // Tries the port the lost link used again every kReconnectInterval: the port
  // field may hold something else meanwhile, which the operator is typing.
  void start_retrying(std::string port_name);
  // When a retry is due: the same port, or the same USB device under another name.
  void retry_connection();
  // Turns the radio's sweeps on while the scope window is open on a live link, and off otherwise.
  void follow_scope_window();
  // Tells the link how fast to read the receive meter, from who looks at it now.
  void follow_meter_demand();
  void take_sweep(const ScopeSweep& sweep);
  // After a download or an import of the schedule: the side panel's lists and the
  // scope's labels are read again.
  void schedule_changed();
  // Carries out what network clients asked for, then shows them the result.
  void serve_clients();
  void carry_out(const ClientRequest& request);
  // Sets the backup status for an operation's outcome; true when it succeeded.
  bool report_backup(const db::BackupFailure& failure, const std::string& success);

  AppServices services_;
  RadioState radio_;
  std::vector<SerialPortInfo> available_ports_;
  std::string status_text_{kInitialStatusText};
  // The download's status texts while one runs.
  std::optional<Receiver<std::string>> status_rx_;
  std::vector<MemoryEntry> memories_;
  std::vector<EibiEntry> search_results_;
  std::vector<EibiEntry> probable_stations_;
  std::string wiki_text_;
  std::string csv_status_ = "En attente...";
  MemoryEditor memory_editor_{services_.database};
  ScopeFeed scope_{services_.database};
  std::optional<SettingsAutosave> autosave_;  // from the settings read at start
  ToolWindows windows_;
  SideTab side_tab_ = SideTab::Bands;
  std::string search_text_;
  bool over_frequency_display_ = false;
  bool port_being_typed_ = false;
  float knob_angle_ = 0.0f;
  float knob_accumulator_ = 0.0f;  // points of drag not yet turned into steps
  std::array<std::string, 3> backup_files_{"settings_backup.csv", "memories_backup.csv", "eibi_backup.csv"};
  std::size_t station_refreshes_ = 0;
  TransmitKeys transmit_;
  RadioConnection connection_{services_.open_port, services_.link_timing, services_.repaint, transmit_.shared()};
  bool port_is_default_ = true;  // no port stored or chosen yet
  bool messages_taken_ = false;  // the status text of the coming frame has had its turn
  UtcTime frame_utc_{};
  ShownSummary drawn_;                            // what the last frame showed, in short
  bool meters_only_changed_ = false;
  bool window_shown_ = true;
  MeterDemand meter_demand_;
  bool meters_slow_ = false;  // as last told to the current link, which starts fast
  MorseKey morse_key_;
  std::array<bool, 3> undoable_imports_{};       // by BackupTable
  // Clients' changes wake the interface even while it holds back link wake-ups:
  // an unkey from a client that went away must not wait for a frame.
  SharingService sharing_{[repaint = services_.repaint] { repaint->request_urgently(); },
                          [repaint = services_.repaint] { repaint->request_now(); },
                          services_.protocol_log};
};

}  // namespace ondalink
