#include "sim_radio.hpp"

#include <cmath>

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

bool is_level_sub_command(std::uint8_t sub) {
  switch (sub) {
    case 0x01: case 0x02: case 0x03: case 0x0A: case 0x0B: case 0x0E: case 0x15: return true;
    default: return false;
  }
}

}  // namespace

std::array<std::uint8_t, 256> SimRadio::make_levels() {
  std::array<std::uint8_t, 256> levels{};
  levels[0x01] = 60;
  levels[0x02] = 255;
  levels[0x03] = 0;
  levels[0x0A] = 255;
  levels[0x0B] = 128;
  levels[0x0E] = 128;
  levels[0x15] = 128;
  return levels;
}

std::uint8_t SimRadio::meter(std::uint8_t kind, std::uint64_t elapsed_ms) const {
  const double t = static_cast<double>(elapsed_ms) / 1000.0;
  const double flutter = std::sin(t * 7.3) * 6.0 + std::sin(t * 17.9) * 3.0;
  auto clamp = [](double v) { return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
  switch (kind) {
    // Band noise with a slow fade, as on a quiet band: it moves a few times a second, not at every poll.
    case 0x02: return ptt_ ? 0 : clamp(45.0 + 30.0 * std::sin(t * 0.35) + 4.0 * std::sin(t * 1.7));
    case 0x11: return ptt_ ? clamp(levels_[0x0A] * 213.0 / 255.0 + flutter) : 0;
    case 0x12: return ptt_ ? clamp(30.0 + flutter / 3.0) : 0;
    case 0x13: return ptt_ ? clamp(45.0 + flutter * 2.0) : 0;
    case 0x14: return ptt_ ? clamp(levels_[0x0E] * 0.6 + flutter * 2.0) : 0;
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
      if (n == 0 || !is_level_sub_command(body[0])) return {nak()};
      if (n == 1) return {with_level({0x14, body[0]}, levels_[body[0]])};
      levels_[body[0]] = civ::decode_level(body.subspan(1));
      return {ack()};
    case 0x15:
      if (n != 1) return {nak()};
      return {with_level({0x15, body[0]}, meter(body[0], elapsed_ms))};
    case 0x16:
      if (n == 0 || (body[0] != 0x02 && body[0] != 0x12)) return {nak()};
      if (n == 1) return {to_controller({0x16, body[0], body[0] == 0x02 ? preamp_ : agc_})};
      (body[0] == 0x02 ? preamp_ : agc_) = body[1];
      return {ack()};
    case 0x1A:
      if (n >= 3 && body[0] == 0x05 && body[1] == 0x00 && (body[2] == 0x60 || body[2] == 0x65)) {
        std::uint8_t& level = body[2] == 0x60 ? usb_rx_ : usb_tx_;
        if (n == 3) return {with_level({0x1A, 0x05, 0x00, body[2]}, level)};
        level = civ::decode_level(body.subspan(3));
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
    case 0x1C:
      if (n == 0 || body[0] > 0x01) return {nak()};
      if (n == 1) {
        const bool on = body[0] == 0x00 ? ptt_ : tuner_;
        return {to_controller({0x1C, body[0], static_cast<std::uint8_t>(on ? 1 : 0)})};
      }
      (body[0] == 0x00 ? ptt_ : tuner_) = body[1] == 0x01;
      return {ack()};
    default:
      return {nak()};
  }
}

}  // namespace ondalink::sim
