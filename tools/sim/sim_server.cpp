/*
 * Plays a CI-V radio on a pseudo-terminal: the serving thread reads bytes in slices of up to 5 ms,
 * passes them through the faulty line when one is set, cuts them into frames and writes back what
 * radio_ answers. Callers' threads change the same state under mutex_, and the methods ending in
 * _locked expect it to be held already. unplug() and replug() only leave requests, which the
 * serving thread carries out, as it alone hangs up or replaces the terminal. A second thread,
 * started when a sound pipe is named, writes the receiver's sound at its own pace.
 */
#include "sim_server.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>

#include "base/unique_fd.hpp"
#include "device_link.hpp"
#include "sim_sound.hpp"

namespace ondalink::sim {

namespace {

// How long the cable stays out on a replug: about what a USB serial adapter takes
// to come back once plugged in.
constexpr std::chrono::milliseconds kReplugGap{300};

// Deaf for longer than this is deaf for good; the bound keeps the end time
// within the clock's range.
constexpr std::chrono::milliseconds kLongestDeafness = std::chrono::hours(24 * 365);

// Only changes to bytes, without lost or late frames: serve() compares this sum before and after
// receive() to notice a change on the way in.
std::uint64_t byte_faults(const FaultyLine::Counts& counts) {
  return counts.bytes_dropped + counts.bytes_corrupted + counts.bytes_doubled;
}

std::uint64_t all_faults(const FaultyLine::Counts& counts) {
  return byte_faults(counts) + counts.frames_dropped + counts.frames_duplicated + counts.frames_delayed +
         counts.frames_refused + counts.collisions + counts.garbage_bursts;
}

// In a CI-V frame the command follows two preamble bytes and two addresses, so it stands at index
// 4. The first frame speaks for the whole batch, since a sweep's frames are sent together.
bool is_scope_data(const std::vector<FaultyLine::Bytes>& frames) {
  return !frames.empty() && frames.front().size() > 4 && frames.front()[4] == 0x27;
}

}  // namespace

// Zero is no speed here, so start() lets it through by a test of its own, as "any speed".
bool SimServer::is_radio_speed(unsigned baud) {
  for (const unsigned speed : {4800u, 9600u, 19200u, 38400u, 57600u, 115200u}) {
    if (baud == speed) return true;
  }
  return false;
}

// The speed is checked before anything is opened, and the link is made last because it needs the
// new device's path.
std::unique_ptr<SimServer> SimServer::start(const Options& options, std::string& error) {
  if (options.baud != 0 && !is_radio_speed(options.baud)) {
    error = std::to_string(options.baud) + " bauds is not a CI-V speed of the radio";
    return nullptr;
  }
  auto terminal = PseudoTerminal::open(error);
  if (!terminal) {
    error = "no pseudo-terminal: " + error;
    return nullptr;
  }
  if (!options.link_path.empty() && !point_link(options.link_path, terminal->device_path(), error)) {
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_unique.
  return std::unique_ptr<SimServer>(new SimServer(std::move(*terminal), options));
}

// device_path_ is read from terminal_, which is declared and so initialised before it; the
// parameter has been moved from by then.
SimServer::SimServer(PseudoTerminal terminal, const Options& options)
    : terminal_(std::move(terminal)),
      options_(options),
      device_path_(terminal_.device_path()),
      faults_(options.fault_rate, options.fault_seed) {
  radio_.set_band_noise(options.band_noise);
  if (options_.log) {
    // The wall clock at the log's zero, to set what the log records beside what
    // a driver of the radio noted with its own clock.
    const auto since_start = std::chrono::steady_clock::now() - started_;
    const auto wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        (std::chrono::system_clock::now() - since_start).time_since_epoch()).count();
    std::fprintf(options_.log, "%10.3f ms wall clock %lld ms\n", 0.0, static_cast<long long>(wall_ms));
    std::fflush(options_.log);
  }
  // The threads start last, because they use the members at once; until here nothing else touches
  // the radio or the log, so no lock is needed.
  thread_ = std::thread([this] { serve(); });
  if (!options_.sound_pipe.empty()) sound_thread_ = std::thread([this] { play_sound(); });
}

// Both threads are joined before the link goes, as a replug still under way may move the link and
// change device_path_.
SimServer::~SimServer() {
  stop_.store(true);
  thread_.join();
  if (sound_thread_.joinable()) sound_thread_.join();
  if (!options_.link_path.empty()) remove_link_to(options_.link_path, device_path_);
}

void SimServer::serve() {
  std::array<std::uint8_t, 1024> buffer{};
  while (!stop_.load()) {
    // exchange() takes the request and clears it in one step, so that one made from now on is kept
    // for the next turn.
    if (unplug_requested_.exchange(false)) {
      std::lock_guard lock(mutex_);
      terminal_.hang_up();
    }
    if (replug_requested_.exchange(false)) {
      plug_in_again();
      continue;
    }
    // Without a device there is no read to wait in, so the sleep keeps the loop from spinning
    // until a replug or the end.
    if (terminal_.hung_up()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    // Read without the lock, so that callers need not wait out the 5 ms; that works because only
    // this thread replaces terminal_. The short wait also sets how often sweeps and delayed frames
    // are looked at.
    const std::size_t count = terminal_.read(buffer, std::chrono::milliseconds(5));
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    stream_scope_locked(now);
    if (faults_.active()) {
      // What falls due while the line is lost is lost with it.
      Bytes due = faults_.take_due(now);
      if (!deaf_locked(now)) terminal_.write(due);
    }
    if (count == 0) continue;
    if (faults_.active()) {
      const std::uint64_t faults_before = byte_faults(faults_.counts());
      Bytes heard = faults_.receive(std::span(buffer.data(), count));
      // Logged as it happens, so that what came late of it can be told from the program's doing.
      if (byte_faults(faults_.counts()) != faults_before) log_event_locked(now, "line: bytes changed on the way in");
      take_in_locked(heard, now);
    } else {
      take_in_locked(std::span(buffer.data(), count), now);
    }
  }
}

// Deafness is judged once for the whole batch. If 3 bytes of a 6-byte frame come while deaf, they
// stay buffered and partly_missed_ is set; when the other 3 come later, the frame is recorded as
// not heard and the flag is cleared for the frame after it.
void SimServer::take_in_locked(std::span<const std::uint8_t> bytes, std::chrono::steady_clock::time_point now) {
  assembler_.append(bytes);
  const bool deaf = deaf_locked(now);
  while (auto frame = assembler_.next_frame()) {
    // A frame is heard only if none of it came while the radio was deaf.
    const bool heard = !deaf && !partly_missed_;
    partly_missed_ = false;
    answer_locked(std::move(*frame), std::chrono::steady_clock::now(), heard);
  }
  if (deaf && assembler_.buffered() > 0) partly_missed_ = true;
}

// The order of the checks decides what is recorded: a garbled frame is stored as it arrived, and
// lose_next_ is compared with that form, not with the one sent. Frames that are lost, or come
// while the radio is off or at another speed, stay in received_ but never reach radio_.
void SimServer::answer_locked(Bytes frame, std::chrono::steady_clock::time_point when, bool heard) {
  if (!heard) {
    received_.push_back({when, std::move(frame), false});
    log_locked(received_.back(), "deaf: not heard");
    return;
  }
  if (garble_next_ && garble_next_->first == frame) {
    frame = std::move(garble_next_->second);
    garble_next_.reset();
  }
  received_.push_back({when, frame});
  // An empty optional equals no frame, so this needs no test for a pending loss.
  if (lose_next_ == frame) {
    lose_next_.reset();
    received_.back().heard = false;
    log_locked(received_.back(), "lost on the way");
    return;
  }
  if (silent_) {
    log_locked(received_.back(), "switched off");
    return;
  }
  // At another speed the radio makes nothing of the frame, and the controller
  // makes nothing of what comes back.
  if (!speed_matches_locked()) {
    // A speed of 0 has no number worth logging and gets the general note.
    const unsigned speed = terminal_.line_speed();
    log_locked(received_.back(), speed ? "at " + std::to_string(speed) + " bauds" : "at another speed");
    terminal_.write(noise_.burst());
    return;
  }
  log_locked(received_.back(), {});
  // The echo goes out before the answer, so the controller reads its own frame first.
  if (options_.echo) write_out_locked(frame);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(when - started_);
  // The radio is given its time as milliseconds since started_, the same zero as the log's.
  const auto elapsed_ms = static_cast<std::uint64_t>(elapsed.count());
  // The keyer ends a transmission by itself: seen here, at the next frame.
  note_transmitting_locked(when, radio_.transmitting(elapsed_ms));
  send_locked(radio_.answer(frame, elapsed_ms));
  // The second look catches a change this very frame made, such as keying the transmitter.
  note_transmitting_locked(when, radio_.transmitting(elapsed_ms));
}

// Clearing next_sweep_ while nothing streams makes the first sweep go out at once when streaming
// starts again. The test for a rate of 0 also guards the division below.
void SimServer::stream_scope_locked(std::chrono::steady_clock::time_point now) {
  if (!radio_.scope().streaming() || options_.scope_hz == 0) {
    next_sweep_ = {};
    return;
  }
  if (now < next_sweep_) return;
  // At 15 sweeps a second the period is about 66.7 ms. A sweep 5 ms late leaves the next one on
  // the old grid, so the rate holds; one 100 ms late starts a new grid from now.
  const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / options_.scope_hz));
  // Late sweeps are not made up for: the radio sweeps at its own pace.
  next_sweep_ = next_sweep_ == std::chrono::steady_clock::time_point{} || now - next_sweep_ > period
                    ? now + period
                    : next_sweep_ + period;
  // carriers_due_ starts at the clock's zero, so the first sweep asks for carriers. carriers_at
  // runs here with mutex_ held: it must not call a method of this server that locks, which would
  // block for good.
  if (now >= carriers_due_) {
    const auto utc = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    radio_.scope().set_carriers(options_.carriers_at ? options_.carriers_at(utc) : test_carriers());
    carriers_due_ = now + std::chrono::minutes(1);
  }
  // The number goes up even when send_locked() holds the sweep back, as while deaf.
  send_locked(radio_.scope().sweep_frames(radio_.tuned_hz(), sweeps_sent_++));
}

// Runs on the serving thread in three steps: hang up under the lock, wait without it so that other
// callers get through, then put the new device in place under the lock again.
void SimServer::plug_in_again() {
  unsigned asked;
  {
    std::lock_guard lock(mutex_);
    // Noted at the start, so that this round answers only the calls made so far. A replug() during
    // the gap raises the count from 1 to 2 and sets the flag anew; it waits for the next round.
    asked = replugs_asked_;
    terminal_.hang_up();
    // Half a frame from the old device must not be joined to the first bytes from the new one.
    assembler_ = civ::FrameAssembler{};
    log_event_locked(std::chrono::steady_clock::now(), "cable pulled");
  }
  const auto back_at = std::chrono::steady_clock::now() + kReplugGap;
  // Waiting in steps of 10 ms lets the destructor cut the gap short.
  while (!stop_.load() && std::chrono::steady_clock::now() < back_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string error;
  auto fresh = PseudoTerminal::open(error);

  std::lock_guard lock(mutex_);
  // When no terminal could be opened, the old one stays hung up and serve() idles. A link that
  // can't be moved also fills error, though the new device is then in use.
  if (fresh) {
    terminal_ = std::move(*fresh);
    device_path_ = terminal_.device_path();
    if (!options_.link_path.empty()) point_link(options_.link_path, device_path_, error);
  }
  log_event_locked(std::chrono::steady_clock::now(), fresh ? "cable plugged in" : "cable left out");
  // Stored on success too, where it is empty and wipes out an earlier failure; replug() reads it
  // as its result.
  replug_error_ = error;
  replugs_done_ = asked;
  replugged_.notify_all();
}

bool SimServer::speed_matches_locked() const {
  return options_.baud == 0 || terminal_.line_speed() == options_.baud;
}

// Nothing is queued while silent or deaf: those frames are gone. At a wrong speed the controller
// gets one burst of noise for each frame instead.
void SimServer::send_locked(const std::vector<Bytes>& frames) {
  if (silent_ || deaf_locked(std::chrono::steady_clock::now())) return;
  const bool garbled = !speed_matches_locked();
  if (garbled) {
    for (std::size_t i = 0; i < frames.size(); ++i) terminal_.write(noise_.burst());
    return;
  }
  if (!faults_.active()) {
    for (const Bytes& frame : frames) terminal_.write(frame);
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t faults_before = all_faults(faults_.counts());
  faults_.send(frames, now);
  // The scope's stream meets faults all the time; what the controller waits for is logged.
  if (all_faults(faults_.counts()) != faults_before && !is_scope_data(frames)) {
    log_event_locked(now, "line: an answer changed on the way out");
  }
  // Only what is due now is written; frames the line holds back are picked up by serve() on a
  // later turn.
  terminal_.write(faults_.take_due(now));
}

void SimServer::send_as_is(Bytes frame) {
  std::lock_guard lock(mutex_);
  write_out_locked(frame);
}

// The faulty line takes whole frames, so the bytes are copied into one and go the way of an
// answer; an echo can thus meet faults as well.
void SimServer::write_out_locked(std::span<const std::uint8_t> bytes) {
  if (deaf_locked(std::chrono::steady_clock::now())) return;
  if (!faults_.active()) {
    terminal_.write(bytes);
    return;
  }
  send_locked({Bytes(bytes.begin(), bytes.end())});
}

std::string SimServer::fault_summary() const {
  std::lock_guard lock(mutex_);
  return faults_.summary();
}

// The count is in microseconds and printed as milliseconds with three decimals: 1234567 gives
// 1234.567. Flushing after each line lets the log be followed while the server runs.
void SimServer::log_locked(const Received& received, const std::string& note) {
  if (!options_.log) return;
  const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(received.when - started_).count();
  std::fprintf(options_.log, "%10.3f ms <", static_cast<double>(ms) / 1000.0);
  for (const std::uint8_t b : received.frame) std::fprintf(options_.log, " %02X", b);
  if (!note.empty()) std::fprintf(options_.log, "  (%s)", note.c_str());
  std::fprintf(options_.log, "\n");
  std::fflush(options_.log);
}

// What the radio did, whatever frame made it: a frame garbled on the line may
// still key or unkey it (the radio answers any controller's address).
void SimServer::note_transmitting_locked(std::chrono::steady_clock::time_point when, bool on) {
  // Called before and after each answer, so repeats of the same state are dropped here.
  if (on == logged_transmitting_) return;
  logged_transmitting_ = on;
  log_event_locked(when, on ? "transmit on" : "transmit off");
}

void SimServer::log_event_locked(std::chrono::steady_clock::time_point when, const char* what) {
  if (!options_.log) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(when - started_).count();
  std::fprintf(options_.log, "%10.3f ms %s\n", static_cast<double>(us) / 1000.0, what);
  std::fflush(options_.log);
}

// Returns a copy, because a replug changes the string under the lock.
std::string SimServer::device_path() const {
  std::lock_guard lock(mutex_);
  return device_path_;
}

void SimServer::tune(std::uint64_t hz) {
  std::lock_guard lock(mutex_);
  send_locked(radio_.tune(hz));
}

void SimServer::change_mode(Mode mode, std::uint8_t filter) {
  std::lock_guard lock(mutex_);
  send_locked(radio_.change_mode(mode, filter));
}

// Sends and logs nothing itself: the change shows in the log when the next frame is answered.
void SimServer::set_ptt(bool on) {
  std::lock_guard lock(mutex_);
  radio_.set_ptt(on);
}

void SimServer::set_transceive(bool on) {
  std::lock_guard lock(mutex_);
  radio_.set_transceive(on);
}

void SimServer::set_silent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void SimServer::set_deaf_for(std::chrono::milliseconds duration) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // A new call replaces what is left of an earlier one. Zero or a negative duration gives an end
  // time of now, and since deaf_locked() asks for a time before the end, hearing is back at once.
  deaf_until_ = now + std::clamp(duration, std::chrono::milliseconds::zero(), kLongestDeafness);
  if (!options_.log) return;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
  if (duration > std::chrono::milliseconds::zero()) {
    std::fprintf(options_.log, "%10.3f ms deaf for %lld ms\n", static_cast<double>(us) / 1000.0,
                 static_cast<long long>(duration.count()));
  } else {
    std::fprintf(options_.log, "%10.3f ms deaf no more\n", static_cast<double>(us) / 1000.0);
  }
  std::fflush(options_.log);
}

// One loss can be pending at a time; a second call replaces the first.
void SimServer::lose_next(Bytes frame) {
  std::lock_guard lock(mutex_);
  lose_next_ = std::move(frame);
}

// Holds a single pair as well, and answer_locked() clears it at the first match.
void SimServer::garble_next(Bytes frame, Bytes heard) {
  std::lock_guard lock(mutex_);
  garble_next_.emplace(std::move(frame), std::move(heard));
}

// Takes effect on the serving thread's next turn, and lasts until replug().
void SimServer::unplug() { unplug_requested_.store(true); }

// The wait releases mutex_, which the serving thread needs to do the work. Comparing with >= lets
// one round serve several callers: two calls made before it starts are numbered 1 and 2, and a
// done count of 2 wakes both.
bool SimServer::replug(std::string& error) {
  std::unique_lock lock(mutex_);
  const unsigned asked = ++replugs_asked_;
  replug_requested_.store(true);
  replugged_.wait(lock, [&] { return replugs_done_ >= asked || stop_.load(); });
  error = replug_error_;
  return error.empty();
}

std::vector<SimServer::Received> SimServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void SimServer::clear_received() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

// A copy as of now: changing it does not reach the simulated radio.
SimRadio SimServer::radio() const {
  std::lock_guard lock(mutex_);
  return radio_;
}

void SimServer::play_sound() {
  // A reader that goes away must not end the process: the write then fails with EPIPE.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // The mask holds for this thread alone; the rest of the process keeps its own handling of
  // SIGPIPE.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

  constexpr std::size_t kBlock = SimSound::kRate / 100;  // 10 ms
  SimSound sound;
  std::vector<float> block(kBlock);
  std::vector<std::int16_t> pcm(kBlock);
  std::vector<SimScope::Carrier> carriers;
  auto carriers_due = std::chrono::steady_clock::now();
  UniqueFd pipe;
  auto next = std::chrono::steady_clock::now();
  while (!stop_.load()) {
    // Counted on from the last deadline rather than from now, so delays don't add up; after a late
    // turn the next blocks follow without sleep until the pace is caught up.
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
    if (!pipe.valid()) {
      // Opening without a reader fails at once rather than waiting for one.
      pipe = UniqueFd(::open(options_.sound_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (!pipe.valid()) continue;
    }
    const auto now = std::chrono::steady_clock::now();
    // This thread keeps its own carriers and asks for them without mutex_, so carriers_at must
    // stand being called from both threads at once.
    if (now >= carriers_due) {
      const auto utc = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch()).count();
      carriers = options_.carriers_at ? options_.carriers_at(utc) : test_carriers();
      carriers_due = now + std::chrono::minutes(1);
    }
    std::uint64_t tuned_hz = 0;
    Mode mode = Mode::Usb;
    {
      // Held just long enough to copy two values; the sound is computed without holding up the
      // serving thread.
      const std::lock_guard lock(mutex_);
      tuned_hz = radio_.tuned_hz();
      mode = radio_.vfo(radio_.active_vfo()).mode;
    }
    sound.fill(block, tuned_hz, mode, carriers);
    for (std::size_t i = 0; i < kBlock; ++i) {
      // Four tones in step at 0.3 each reach 1.2, beyond what 16 bits hold once scaled, so the sum
      // is clamped first; 1.0 becomes 32767.
      pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f));
    }
    const ssize_t written = ::write(pipe.get(), pcm.data(), kBlock * sizeof(pcm[0]));
    // A full pipe drops the block, as a sound card whose reader lags does; a gone reader is looked for again.
    if (written < 0 && errno != EAGAIN && errno != EINTR) pipe.reset();
  }
}

}  // namespace ondalink::sim
