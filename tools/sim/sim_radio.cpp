#include "sim_radio.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "band_noise.hpp"
#include "radio/morse.hpp"

namespace ondalink::sim {

namespace {

using civ::kAck;
using civ::kNak;

Bytes reply(std::uint8_t to, std::initializer_list<std::uint8_t> body) {
  Bytes frame{civ::kPreamble, civ::kPreamble, to, civ::kRadioAddress};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.push_back(civ::kEndOfMessage);
  return frame;
}

Bytes to_controller(std::initializer_list<std::uint8_t> body) { return reply(civ::kControllerAddress, body); }

Bytes ack() { return to_controller({kAck}); }
Bytes nak() { return to_controller({kNak}); }

Bytes with_level(std::initializer_list<std::uint8_t> head, std::uint8_t value) {
  const auto bcd = civ::encode_level(value);
  Bytes frame{civ::kPreamble, civ::kPreamble, civ::kControllerAddress, civ::kRadioAddress};
  frame.insert(frame.end(), head.begin(), head.end());
  frame.insert(frame.end(), bcd.begin(), bcd.end());
  frame.push_back(civ::kEndOfMessage);
  return frame;
}

std::uint8_t to_bcd(std::uint8_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

bool is_bcd(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; });
}

std::uint8_t from_bcd(std::uint8_t byte) { return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F)); }

// The radio tunes from 30 kHz to 74.8 MHz and refuses anything else.
std::optional<std::uint64_t> frequency_in(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 5 || !is_bcd(bytes)) return std::nullopt;
  const std::uint64_t hz = civ::decode_frequency(bytes.first<5>());
  if (hz < 30'000 || hz > 74'800'000) return std::nullopt;
  return hz;
}

// A level is 0000 to 0255 in two BCD bytes.
std::optional<std::uint8_t> level_in(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 2 || !is_bcd(bytes)) return std::nullopt;
  const unsigned value = from_bcd(bytes[0]) * 100u + from_bcd(bytes[1]);
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The filter a mode command without one selects. The reference promises each mode's
// default; the radio takes FIL2.
constexpr std::uint8_t kDefaultFilter = 2;

bool is_filter(std::uint8_t filter) { return filter >= 1 && filter <= 3; }

struct Setting {
  std::uint8_t sub_command;
  std::uint8_t initial;
};

// The levels (14 xx) the radio knows, as they are when it is switched on.
constexpr Setting kLevels[] = {
    {0x01, 60},   // AF gain
    {0x02, 255},  // RF gain
    {0x03, 0},    // squelch
    {0x06, 88},   // noise reduction level
    {0x07, 128},  // twin PBT, inner
    {0x08, 128},  // twin PBT, outer
    {0x09, 128},  // CW pitch, 600 Hz
    {0x0A, 255},  // RF power
    {0x0B, 128},  // mic gain
    {0x0C, 85},   // key speed, 20 wpm
    {0x0D, 128},  // manual notch position
    {0x0E, 128},  // speech compressor level
    {0x0F, 64},   // break-in delay
    {0x12, 128},  // noise blanker level
    {0x15, 128},  // monitor level
    {0x16, 128},  // VOX gain
    {0x17, 128},  // anti-VOX gain
};

struct Switch {
  std::uint8_t sub_command;
  std::uint8_t initial;
  std::uint8_t lowest;
  std::uint8_t highest;
};

// The functions (16 xx) the radio knows, with their setting when switched on and the
// settings it accepts.
constexpr Switch kSwitches[] = {
    {0x02, 0, 0, 2},  // preamp: off, P.AMP1, P.AMP2
    {0x12, 2, 1, 3},  // AGC: FAST, MID, SLOW
    {0x22, 0, 0, 1},  // noise blanker
    {0x40, 0, 0, 1},  // noise reduction
    {0x41, 0, 0, 1},  // auto notch
    {0x42, 0, 0, 1},  // repeater tone
    {0x43, 0, 0, 1},  // tone squelch
    {0x44, 0, 0, 1},  // speech compressor
    {0x45, 0, 0, 1},  // monitor
    {0x46, 0, 0, 1},  // VOX
    {0x47, 0, 0, 2},  // break-in: off, semi, full
    {0x48, 0, 0, 1},  // manual notch
    {0x4F, 0, 0, 1},  // twin peak filter
    {0x50, 0, 0, 1},  // dial lock
};

template <class Entry, std::size_t N>
const Entry* find(const Entry (&table)[N], std::uint8_t sub_command) {
  const auto it =
      std::find_if(std::begin(table), std::end(table), [&](const Entry& e) { return e.sub_command == sub_command; });
  return it == std::end(table) ? nullptr : it;
}

template <class Entry, std::size_t N>
std::array<std::uint8_t, 256> initial_values(const Entry (&table)[N]) {
  std::array<std::uint8_t, 256> values{};
  for (const Entry& e : table) values[e.sub_command] = e.initial;
  return values;
}

// The power supply meter (15 15) reads 13.8 V: 0013 is 10 V and 0241 is 16 V.
constexpr std::uint8_t kSupplyVoltage = 157;
// The Id meter (15 16) reads 0 at 0 A, 0097 at 10 A, 0146 at 15 A and 0241 at 25 A.
double id_meter_reading(double amperes) {
  if (amperes <= 10.0) return amperes * 9.7;
  if (amperes <= 15.0) return 97.0 + (amperes - 10.0) * 9.8;
  return 146.0 + (amperes - 15.0) * 9.5;
}

}  // namespace

std::array<std::uint8_t, 256> SimRadio::make_levels() { return initial_values(kLevels); }

std::array<std::uint8_t, 256> SimRadio::make_switches() { return initial_values(kSwitches); }

// Set-mode menu items (1A 05 hi lo) other than the USB levels, each with its
// setting at power-on, as long as the item is on the wire.
std::map<std::uint16_t, Bytes> SimRadio::make_menu() {
  return {
      {0x0058, {0x01, 0x28}},              // REF adjust, 50 %
      {0x0071, {0x01}},                    // CI-V Transceive, on
      {0x0094, {0x20, 0x24, 0x01, 0x01}},  // date, YYYY MM DD
      {0x0095, {0x12, 0x00}},              // time, HH MM
      {0x0191, {0x05}},                    // VOX delay, 0.5 s
  };
}

std::uint8_t SimRadio::meter(std::uint8_t kind, std::uint64_t elapsed_ms) const {
  const double t = static_cast<double>(elapsed_ms) / 1000.0;
  const double flutter = std::sin(t * 7.3) * 6.0 + std::sin(t * 17.9) * 3.0;
  auto clamp = [](double v) { return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
  switch (kind) {
    // A busy band, or band noise with a slow fade as on a quiet band: that one moves
    // a few times a second, not at every poll.
    case 0x02:
      if (ptt_) return 0;
      if (band_noise_) return busy_band_s_meter(elapsed_ms);
      return clamp(45.0 + 30.0 * std::sin(t * 0.35) + 4.0 * std::sin(t * 1.7));
    case 0x11: return ptt_ ? clamp(levels_[0x0A] * 213.0 / 255.0 + flutter) : 0;
    case 0x12: return ptt_ ? clamp(30.0 + flutter / 3.0) : 0;
    case 0x13: return ptt_ ? clamp(45.0 + flutter * 2.0) : 0;
    case 0x14: return ptt_ ? clamp(levels_[0x0E] * 0.6 + flutter * 2.0) : 0;
    case 0x15: return kSupplyVoltage;
    // About 21 A at full power.
    case 0x16: return ptt_ ? clamp(id_meter_reading(2.0 + 19.0 * levels_[0x0A] / 255.0) + flutter) : 0;
    default: return 0;
  }
}

std::vector<Bytes> SimRadio::frequency_report() const {
  if (!transceive()) return {};
  const auto bcd = civ::encode_frequency(vfos_[active_].frequency);
  return {reply(civ::kBroadcastAddress, {0x00, bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]})};
}

std::vector<Bytes> SimRadio::mode_report() const {
  if (!transceive()) return {};
  const VfoState& v = vfos_[active_];
  return {reply(civ::kBroadcastAddress, {0x01, static_cast<std::uint8_t>(v.mode), v.filter})};
}

std::vector<Bytes> SimRadio::tune(std::uint64_t hz) {
  current().frequency = hz;
  return frequency_report();
}

std::vector<Bytes> SimRadio::change_mode(Mode mode, std::uint8_t filter) {
  current().mode = mode;
  current().filter = filter;
  if (mode == Mode::Cw) current().data = false;
  return mode_report();
}

std::uint8_t* SimRadio::width_slot(Mode mode, std::uint8_t filter) {
  if (!is_filter(filter)) return nullptr;
  switch (mode) {
    case Mode::Lsb:
    case Mode::Usb: return &filter_widths_[0][filter - 1];
    case Mode::Cw: return &filter_widths_[1][filter - 1];
    case Mode::Am: return &filter_widths_[2][filter - 1];
    case Mode::Fm: return nullptr;
  }
  return nullptr;
}

// The squelch knob's 0 to 255 taken as a threshold on the S-meter's scale: roughly
// how the noise squelch opens on a signal.
bool SimRadio::squelch_open(std::uint64_t elapsed_ms) const {
  return !ptt_ && meter(0x02, elapsed_ms) >= levels_[0x03];
}

std::vector<Bytes> SimRadio::answer(std::span<const std::uint8_t> frame, std::uint64_t elapsed_ms) {
  if (frame.size() < 6 || frame[2] != civ::kRadioAddress) return {};
  const std::uint8_t command = frame[4];
  // Bytes between the command and FD.
  const std::span<const std::uint8_t> body = frame.subspan(5, frame.size() - 6);
  const auto n = body.size();

  switch (command) {
    case 0x03: {
      const auto bcd = civ::encode_frequency(current().frequency);
      return {to_controller({0x03, bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]})};
    }
    case 0x04:
      return {to_controller({0x04, static_cast<std::uint8_t>(current().mode), current().filter})};
    case 0x05: {
      const auto hz = frequency_in(body);
      if (!hz) return {nak()};
      current().frequency = *hz;
      return {ack()};
    }
    case 0x06:
      return answer_mode(body);
    case 0x07:
      if (n == 0) return {ack()};  // "VFO mode"
      switch (body[0]) {
        case 0x00: active_ = 0; return {ack()};
        case 0x01: active_ = 1; return {ack()};
        case 0xA0: vfos_[1 - active_] = vfos_[active_]; return {ack()};
        case 0xB0: std::swap(vfos_[0], vfos_[1]); return {ack()};
        default: return {nak()};
      }
    case 0x0F:
      if (n == 0) return {to_controller({0x0F, static_cast<std::uint8_t>(split_ ? 1 : 0)})};
      if (body[0] > 1) return {nak()};
      split_ = body[0] == 1;
      return {ack()};
    case 0x11:
      if (n == 0) return {to_controller({0x11, static_cast<std::uint8_t>(attenuator_ ? 0x20 : 0x00)})};
      if (n != 1 || (body[0] != 0x00 && body[0] != 0x20)) return {nak()};
      attenuator_ = body[0] == 0x20;
      return {ack()};
    case 0x14:
      return answer_level(body);
    case 0x15:
      return answer_meter(body, elapsed_ms);
    case 0x16:
      return answer_switch(body);
    case 0x17:
      return answer_keyer(body, elapsed_ms);
    case 0x19:
      if (n != 1 || body[0] != 0x00) return {nak()};
      return {to_controller({0x19, 0x00, civ::kRadioAddress})};
    case 0x1A:
      return answer_extended(body);
    case 0x1C:
      return answer_transceiver(body, elapsed_ms);
    case 0x25:
      return answer_vfo_frequency(body);
    case 0x26:
      return answer_vfo_mode(body);
    case 0x27:
      if (auto answer = scope_.answer(body, current().frequency)) return *answer;
      return {nak()};
    default:
      return {nak()};
  }
}

// 06 MODE [FILTER]. CW has no data mode, so choosing it ends one.
std::vector<Bytes> SimRadio::answer_mode(std::span<const std::uint8_t> body) {
  const auto mode = !body.empty() ? mode_from_code(body[0]) : std::nullopt;
  const std::uint8_t filter = body.size() == 2 ? body[1] : kDefaultFilter;
  if (!mode || body.size() > 2 || !is_filter(filter)) return {nak()};
  current().mode = *mode;
  current().filter = filter;
  if (*mode == Mode::Cw) current().data = false;
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_level(std::span<const std::uint8_t> body) {
  if (body.empty() || !find(kLevels, body[0])) return {nak()};
  if (body.size() == 1) return {with_level({0x14, body[0]}, levels_[body[0]])};
  const auto value = level_in(body.subspan(1));
  if (!value) return {nak()};
  levels_[body[0]] = *value;
  return {ack()};
}

// 15 xx: the squelch states in one byte, the meters as levels.
std::vector<Bytes> SimRadio::answer_meter(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms) {
  if (body.size() != 1) return {nak()};
  switch (body[0]) {
    case 0x01:  // noise or S-meter squelch
    case 0x05:  // all squelch functions: the tone squelch is off
      return {to_controller({0x15, body[0], static_cast<std::uint8_t>(squelch_open(elapsed_ms) ? 1 : 0)})};
    case 0x02:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x16:
      return {with_level({0x15, body[0]}, meter(body[0], elapsed_ms))};
    default:
      return {nak()};
  }
}

// 1C 00 transmit (00 receive, 01 transmit); 1C 01 tuner (00 off, 01 on, 02 tune, which
// leaves it on).
std::vector<Bytes> SimRadio::answer_transceiver(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms) {
  if (body.empty() || body[0] > 0x01) return {nak()};
  const bool ptt = body[0] == 0x00;
  if (body.size() == 1) {
    const bool on = ptt ? transmitting(elapsed_ms) : tuner_;
    return {to_controller({0x1C, body[0], static_cast<std::uint8_t>(on ? 1 : 0)})};
  }
  if (body.size() != 2 || body[1] > (ptt ? 0x01 : 0x02)) return {nak()};
  (ptt ? ptt_ : tuner_) = body[1] != 0x00;
  return {ack()};
}

// 17 TEXT: the keyer sends it after what it was given before, at its keyer speed, in
// CW only; 17 FF empties it at once.
std::vector<Bytes> SimRadio::answer_keyer(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms) {
  if (body.size() == 1 && body[0] == 0xFF) {
    keyer_until_ms_ = 0;
    return {ack()};
  }
  if (body.empty() || body.size() > kMorseFrameChars || current().mode != Mode::Cw) return {nak()};
  const std::string given(body.begin(), body.end());
  const auto text = keyer_text(given);
  if (!text) return {nak()};
  const auto duration = morse_duration(*text, keyer_wpm(levels_[0x0C]));
  keyer_until_ms_ = std::max(keyer_until_ms_, elapsed_ms) + static_cast<std::uint64_t>(duration.count());
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_vfo_frequency(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 0x01) return {nak()};
  VfoState& vfo = vfo_named(body[0]);
  if (body.size() == 1) {
    const auto bcd = civ::encode_frequency(vfo.frequency);
    return {to_controller({0x25, body[0], bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]})};
  }
  const auto hz = frequency_in(body.subspan(1));
  if (!hz) return {nak()};
  vfo.frequency = *hz;
  return {ack()};
}

// Mode, data mode and filter together: 26 VFO MODE [DATA [FILTER]]. What is left out
// falls back to data off and the default filter.
std::vector<Bytes> SimRadio::answer_vfo_mode(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 0x01) return {nak()};
  VfoState& vfo = vfo_named(body[0]);
  if (body.size() == 1) {
    return {to_controller({0x26, body[0], static_cast<std::uint8_t>(vfo.mode),
                           static_cast<std::uint8_t>(vfo.data ? 1 : 0), vfo.filter})};
  }
  const auto mode = mode_from_code(body[1]);
  const std::uint8_t data = body.size() >= 3 ? body[2] : 0x00;
  const std::uint8_t filter = body.size() == 4 ? body[3] : kDefaultFilter;
  if (!mode || body.size() > 4 || data > 0x01 || (data == 0x01 && *mode == Mode::Cw) || !is_filter(filter)) {
    return {nak()};
  }
  vfo.mode = *mode;
  vfo.data = data == 0x01;
  vfo.filter = filter;
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_switch(std::span<const std::uint8_t> body) {
  const Switch* known = body.empty() ? nullptr : find(kSwitches, body[0]);
  if (!known) return {nak()};
  if (body.size() == 1) return {to_controller({0x16, body[0], switches_[body[0]]})};
  if (body.size() != 2 || body[1] < known->lowest || body[1] > known->highest) return {nak()};
  switches_[body[0]] = body[1];
  return {ack()};
}

// 1A 03: the width of the selected filter in the current mode, 00 to 40 (50 Hz to 3.6 kHz)
// in SSB and CW, 00 to 49 (200 Hz to 10 kHz) in AM; FM widths cannot be changed.
std::vector<Bytes> SimRadio::answer_filter_width(std::span<const std::uint8_t> body) {
  const VfoState& vfo = current();
  std::uint8_t* width = width_slot(vfo.mode, vfo.filter);
  if (!width) return {nak()};
  if (body.size() == 1) return {to_controller({0x1A, 0x03, to_bcd(*width)})};
  const std::uint8_t last = vfo.mode == Mode::Am ? 49 : 40;
  if (body.size() != 2 || !is_bcd(body.subspan(1)) || from_bcd(body[1]) > last) return {nak()};
  *width = from_bcd(body[1]);
  return {ack()};
}

// 1A 06 DATA FILTER: data on with its filter, or off with 00. CW has no data mode.
std::vector<Bytes> SimRadio::answer_data_mode(std::span<const std::uint8_t> body) {
  VfoState& vfo = current();
  if (body.size() == 1) {
    return {to_controller({0x1A, 0x06, static_cast<std::uint8_t>(vfo.data ? 1 : 0),
                           static_cast<std::uint8_t>(vfo.data ? vfo.filter : 0)})};
  }
  const bool on = body[1] == 0x01;
  const bool filter_ok = body.size() < 3 || (on ? is_filter(body[2]) : body[2] <= 0x03);
  if (body.size() > 3 || body[1] > 0x01 || !filter_ok || (on && vfo.mode == Mode::Cw)) return {nak()};
  vfo.data = on;
  if (on && body.size() == 3) vfo.filter = body[2];
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_extended(std::span<const std::uint8_t> body) {
  const auto n = body.size();
  if (n >= 1 && body[0] == 0x03) return answer_filter_width(body);
  if (n >= 1 && body[0] == 0x06) return answer_data_mode(body);
  if (n >= 3 && body[0] == 0x05 && body[1] == 0x00 && (body[2] == 0x60 || body[2] == 0x65)) {
    std::uint8_t& level = body[2] == 0x60 ? usb_rx_ : usb_tx_;
    if (n == 3) return {with_level({0x1A, 0x05, 0x00, body[2]}, level)};
    const auto value = level_in(body.subspan(3));
    if (!value) return {nak()};
    level = *value;
    return {ack()};
  }
  if (n >= 3 && body[0] == 0x05) {
    const auto item = menu_.find(static_cast<std::uint16_t>(body[1] << 8 | body[2]));
    if (item == menu_.end()) return {nak()};
    if (n == 3) {
      Bytes frame = to_controller({0x1A, 0x05, body[1], body[2]});
      frame.insert(frame.end() - 1, item->second.begin(), item->second.end());
      return {frame};
    }
    if (n != 3 + item->second.size()) return {nak()};
    item->second.assign(body.begin() + 3, body.end());
    return {ack()};
  }
  return {nak()};
}

}  // namespace ondalink::sim
