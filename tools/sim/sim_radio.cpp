#include "sim_radio.hpp"

#include <algorithm>
#include <cmath>

#include "band_noise.hpp"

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

// The functions (16 xx) the radio knows, with their setting when switched on.
constexpr Setting kSwitches[] = {
    {0x02, 0},  // preamp: off, P.AMP1, P.AMP2
    {0x12, 2},  // AGC: FAST, MID, SLOW
    {0x22, 0},  // noise blanker
    {0x40, 0},  // noise reduction
    {0x41, 0},  // auto notch
    {0x42, 0},  // repeater tone
    {0x43, 0},  // tone squelch
    {0x44, 0},  // speech compressor
    {0x45, 0},  // monitor
    {0x46, 0},  // VOX
    {0x47, 0},  // break-in: off, semi, full
    {0x48, 0},  // manual notch
    {0x4F, 0},  // twin peak filter
    {0x50, 0},  // dial lock
};

template <std::size_t N>
bool knows(const Setting (&table)[N], std::uint8_t sub_command) {
  return std::any_of(std::begin(table), std::end(table), [&](const Setting& s) { return s.sub_command == sub_command; });
}

template <std::size_t N>
std::array<std::uint8_t, 256> initial_values(const Setting (&table)[N]) {
  std::array<std::uint8_t, 256> values{};
  for (const Setting& s : table) values[s.sub_command] = s.initial;
  return values;
}

// The power supply meter (15 15) reads 13.8 V: 0075 is 5 V and 0241 is 16 V.
constexpr std::uint8_t kSupplyVoltage = 208;
constexpr std::uint8_t kLastPassband = 49;  // 1A 03: 00 to 49

}  // namespace

std::array<std::uint8_t, 256> SimRadio::make_levels() { return initial_values(kLevels); }

std::array<std::uint8_t, 256> SimRadio::make_switches() { return initial_values(kSwitches); }

// Set-mode menu items (1A 05 hi lo) other than the USB levels, each with its
// setting at power-on, as long as the item is on the wire.
std::map<std::uint16_t, Bytes> SimRadio::make_menu() {
  return {
      {0x0058, {0x01, 0x28}},              // REF adjust, 50 %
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
    default: return 0;
  }
}

std::vector<Bytes> SimRadio::frequency_report() const {
  const auto bcd = civ::encode_frequency(vfos_[active_].frequency);
  return {reply(civ::kBroadcastAddress, {0x00, bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]})};
}

std::vector<Bytes> SimRadio::mode_report() const {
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
  return mode_report();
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
    case 0x05:
      if (n != 5) return {nak()};
      current().frequency = civ::decode_frequency(body.first<5>());
      return {ack()};
    case 0x06: {
      const auto mode = n >= 1 ? mode_from_code(body[0]) : std::nullopt;
      if (!mode) return {nak()};
      current().mode = *mode;
      if (n >= 2) current().filter = body[1];
      return {ack()};
    }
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
      attenuator_ = body[0] == 0x20;
      return {ack()};
    case 0x14:
      if (n == 0 || !knows(kLevels, body[0])) return {nak()};
      if (n == 1) return {with_level({0x14, body[0]}, levels_[body[0]])};
      levels_[body[0]] = civ::decode_level(body.subspan(1));
      return {ack()};
    case 0x15:
      if (n != 1) return {nak()};
      return {with_level({0x15, body[0]}, meter(body[0], elapsed_ms))};
    case 0x16:
      return answer_switch(body);
    case 0x19:
      if (n != 1 || body[0] != 0x00) return {nak()};
      return {to_controller({0x19, 0x00, civ::kRadioAddress})};
    case 0x1A:
      return answer_extended(body);
    case 0x1C:
      if (n == 0 || body[0] > 0x01) return {nak()};
      if (n == 1) {
        const bool on = body[0] == 0x00 ? ptt_ : tuner_;
        return {to_controller({0x1C, body[0], static_cast<std::uint8_t>(on ? 1 : 0)})};
      }
      (body[0] == 0x00 ? ptt_ : tuner_) = body[1] == 0x01;
      return {ack()};
    case 0x25:
      return answer_vfo_frequency(body);
    case 0x26:
      return answer_vfo_mode(body);
    default:
      return {nak()};
  }
}

std::vector<Bytes> SimRadio::answer_vfo_frequency(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 0x01) return {nak()};
  VfoState& vfo = vfo_named(body[0]);
  if (body.size() == 1) {
    const auto bcd = civ::encode_frequency(vfo.frequency);
    return {to_controller({0x25, body[0], bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]})};
  }
  if (body.size() != 6) return {nak()};
  vfo.frequency = civ::decode_frequency(body.subspan(1).first<5>());
  return {ack()};
}

// Mode, data mode and filter together: 26 VFO MODE DATA FILTER.
std::vector<Bytes> SimRadio::answer_vfo_mode(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 0x01) return {nak()};
  VfoState& vfo = vfo_named(body[0]);
  if (body.size() == 1) {
    return {to_controller({0x26, body[0], static_cast<std::uint8_t>(vfo.mode),
                           static_cast<std::uint8_t>(vfo.data ? 1 : 0), vfo.filter})};
  }
  const auto mode = mode_from_code(body[1]);
  const bool data_ok = body.size() < 3 || body[2] <= 0x01;
  const bool filter_ok = body.size() < 4 || (body[3] >= 1 && body[3] <= 3);
  if (!mode || body.size() > 4 || !data_ok || !filter_ok) return {nak()};
  vfo.mode = *mode;
  if (body.size() >= 3) vfo.data = body[2] == 0x01;
  if (body.size() == 4) vfo.filter = body[3];
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_switch(std::span<const std::uint8_t> body) {
  if (body.empty() || !knows(kSwitches, body[0])) return {nak()};
  if (body.size() == 1) return {to_controller({0x16, body[0], switches_[body[0]]})};
  switches_[body[0]] = body[1];
  return {ack()};
}

std::vector<Bytes> SimRadio::answer_extended(std::span<const std::uint8_t> body) {
  const auto n = body.size();
  if (n >= 1 && body[0] == 0x03) {
    if (n == 1) return {to_controller({0x1A, 0x03, to_bcd(current().passband)})};
    const std::uint8_t index = civ::decode_level(body.subspan(1));
    if (n != 2 || index > kLastPassband) return {nak()};
    current().passband = index;
    return {ack()};
  }
  if (n >= 3 && body[0] == 0x05 && body[1] == 0x00 && (body[2] == 0x60 || body[2] == 0x65)) {
    std::uint8_t& level = body[2] == 0x60 ? usb_rx_ : usb_tx_;
    if (n == 3) return {with_level({0x1A, 0x05, 0x00, body[2]}, level)};
    level = civ::decode_level(body.subspan(3));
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
  if (n >= 1 && body[0] == 0x06) {
    if (n == 1) {
      return {to_controller({0x1A, 0x06, static_cast<std::uint8_t>(current().data ? 1 : 0),
                             static_cast<std::uint8_t>(current().data ? current().filter : 0)})};
    }
    current().data = body[1] == 0x01;
    if (current().data && n >= 3) current().filter = body[2];
    return {ack()};
  }
  return {nak()};
}

}  // namespace ondalink::sim
