/*
 * Translates between the radio's scope frames and the program's values, in both directions.
 * Incoming frames first pass one envelope check, then each field is range-checked, and a single
 * bad field rejects the whole frame. Outgoing settings are laid out as bytes and wrapped by
 * build_frame(). No state is kept between calls, so putting the divisions of a sweep together is
 * left to the caller, who must also keep a frame's bytes alive while using the points parsed from
 * it.
 */
#include "comm/scope_codec.hpp"

#include <cstdlib>

namespace ondalink::civ {

namespace {

constexpr std::uint8_t kScopeCommand = 0x27;
constexpr std::uint8_t kWaveData = 0x00;
constexpr std::uint8_t kMainScope = 0x00;
// FE FE E0 94 27 00, then the scope, the division and the division count.
constexpr std::size_t kDivisionPrefix = 9;
// Division 1 then holds the mode, two 5-byte frequencies and the out-of-range flag.
constexpr std::size_t kHeaderLength = 12;

// Each half of the byte is one decimal digit: 0x11 gives 11, while 0x1A is refused because its low
// half is not a digit.
std::optional<unsigned> bcd_byte(std::uint8_t byte) {
  const unsigned tens = byte >> 4;
  const unsigned units = byte & 0x0F;
  if (tens > 9 || units > 9) return std::nullopt;
  return tens * 10 + units;
}

// 10 BCD digits, least significant byte first.
std::optional<std::uint64_t> bcd_frequency(std::span<const std::uint8_t> bytes) {
  std::uint64_t hz = 0;
  // Walks from the last byte, the most significant, adding two digits at a time: 00 00 10 14 00
  // goes through 14, 1410 and 141000 to 14100000 Hz.
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    const auto pair = bcd_byte(*it);
    if (!pair) return std::nullopt;
    hz = hz * 100 + *pair;
  }
  return hz;
}

// Callers rely on the minimum of 7 bytes to index the command and the two bytes after it without a
// check of their own. Frames the radio broadcasts are accepted like those addressed to the
// controller.
bool from_radio(std::span<const std::uint8_t> frame) {
  return frame.size() >= 7 && frame[0] == kPreamble && frame[1] == kPreamble &&
         (frame[2] == kControllerAddress || frame[2] == kBroadcastAddress) && frame[3] == kRadioAddress &&
         frame.back() == kEndOfMessage;
}

std::optional<SweepHeader> parse_header(std::span<const std::uint8_t> data) {
  if (data.size() != kHeaderLength) return std::nullopt;
  // Checked before the cast below, so that the mode is never a value beyond the last known one.
  if (data[0] > static_cast<std::uint8_t>(ScopeMode::ScrollFixed)) return std::nullopt;
  const auto first = bcd_frequency(data.subspan(1, 5));
  const auto second = bcd_frequency(data.subspan(6, 5));
  if (!first || !second || data[11] > 0x01) return std::nullopt;
  SweepHeader header;
  header.mode = static_cast<ScopeMode>(data[0]);
  header.out_of_range = data[11] == 0x01;
  // In these two modes the radio sends a centre and a half span: 14100000 and 25000 become edges
  // at 14075000 and 14125000 Hz. The other modes send the edges themselves.
  if (header.mode == ScopeMode::Centre || header.mode == ScopeMode::ScrollCentre) {
    // The centre and the half span.
    if (*second == 0 || *second > *first) return std::nullopt;
    header.low_hz = *first - *second;
    header.high_hz = *first + *second;
  } else {
    header.low_hz = *first;
    header.high_hz = *second;
  }
  if (header.high_hz <= header.low_hz) return std::nullopt;
  return header;
}

}  // namespace

std::optional<SweepDivision> parse_sweep_division(std::span<const std::uint8_t> frame) {
  if (!from_radio(frame) || frame.size() < kDivisionPrefix + 1) return std::nullopt;
  if (frame[4] != kScopeCommand || frame[5] != kWaveData || frame[6] != kMainScope) return std::nullopt;
  const auto index = bcd_byte(frame[7]);
  const auto total = bcd_byte(frame[8]);
  // Both numbers are BCD, so the last division is numbered 0x11 on the wire. A zero index is
  // refused, as counting starts at 1.
  if (!index || !total || *total != kSweepDivisions || *index < 1 || *index > *total) return std::nullopt;
  // Drops the nine leading bytes and the closing FD; a ten-byte frame leaves this empty.
  const auto data = frame.subspan(kDivisionPrefix, frame.size() - kDivisionPrefix - 1);

  SweepDivision division;
  division.index = static_cast<std::uint8_t>(*index);
  division.total = static_cast<std::uint8_t>(*total);
  if (*index == 1) {
    division.header = parse_header(data);
    if (!division.header) return std::nullopt;
    return division;
  }
  if (data.empty() || data.size() > kPointsPerDivision) return std::nullopt;
  for (const std::uint8_t point : data) {
    if (point > kSweepMaxValue) return std::nullopt;
  }
  // A view, not a copy: it is valid only as long as the caller's frame.
  division.points = data;
  return division;
}

// Switching on takes two frames, 10 before 11, returned as one buffer to be written together.
// Switching off sends 11 alone and leaves what 10 set as it is.
Bytes scope_output_frames(bool on) {
  const std::uint8_t off[] = {0x00};
  const std::uint8_t on_value[] = {0x01};
  if (!on) return build_frame(kScopeCommand, 0x11, off);
  Bytes frames = build_frame(kScopeCommand, 0x10, on_value);
  const Bytes output = build_frame(kScopeCommand, 0x11, on_value);
  frames.insert(frames.end(), output.begin(), output.end());
  return frames;
}

Bytes scope_span_frame(std::uint32_t half_span_hz) {
  const auto bcd = encode_frequency(half_span_hz);
  const std::uint8_t data[] = {kMainScope, bcd[0], bcd[1], bcd[2], bcd[3], bcd[4]};
  return build_frame(kScopeCommand, 0x15, data);
}

Bytes scope_fixed_frame(bool fixed) {
  const std::uint8_t data[] = {kMainScope, static_cast<std::uint8_t>(fixed ? 0x01 : 0x00)};
  return build_frame(kScopeCommand, 0x14, data);
}

Bytes scope_ref_frame(int half_db) {
  // Hundredths of a decibel in four BCD digits, then the sign.
  const unsigned hundredths = static_cast<unsigned>(std::abs(half_db)) * 50;
  // For -7 (that is, -3.5 dB) the hundredths are 350, sent as 03 50 and then 01 for the minus
  // sign.
  const std::uint8_t data[] = {
      kMainScope,
      static_cast<std::uint8_t>(((hundredths / 1000 % 10) << 4) | (hundredths / 100 % 10)),
      static_cast<std::uint8_t>(((hundredths / 10 % 10) << 4) | (hundredths % 10)),
      static_cast<std::uint8_t>(half_db < 0 ? 0x01 : 0x00),
  };
  return build_frame(kScopeCommand, 0x19, data);
}

Bytes scope_speed_frame(std::uint8_t speed) {
  const std::uint8_t data[] = {kMainScope, speed};
  return build_frame(kScopeCommand, 0x1A, data);
}

// The same subcommands as the two setters, but without a value, which makes them reads;
// parse_scope_setting() takes the answers.
Bytes scope_settings_read_frames() {
  const std::uint8_t data[] = {kMainScope};
  Bytes frames = build_frame(kScopeCommand, 0x19, data);
  const Bytes speed = build_frame(kScopeCommand, 0x1A, data);
  frames.insert(frames.end(), speed.begin(), speed.end());
  return frames;
}

std::optional<RadioEvent> parse_scope_setting(std::span<const std::uint8_t> frame) {
  if (!from_radio(frame) || frame[4] != kScopeCommand || frame.size() < 9 || frame[6] != kMainScope) {
    return std::nullopt;
  }
  if (frame[5] == 0x19 && frame.size() == 11) {
    const auto high = bcd_byte(frame[7]);
    const auto low = bcd_byte(frame[8]);
    if (!high || !low || frame[9] > 0x01) return std::nullopt;
    const int hundredths = static_cast<int>(*high * 100 + *low);
    // The limit applies to the size alone, so it is the same on both sides of zero.
    if (hundredths > -kScopeRefMinHalfDb * 50) return std::nullopt;
    // Adding 25 rounds to the nearest half decibel: 330 hundredths give 355 / 50 = 7, and 320 give
    // 6.
    const int half_db = (hundredths + 25) / 50;
    return evt::ScopeRef{static_cast<std::int8_t>(frame[9] == 0x01 ? -half_db : half_db)};
  }
  if (frame[5] == 0x1A && frame.size() == 9) {
    if (frame[7] > static_cast<std::uint8_t>(ScopeSpeed::Slow)) return std::nullopt;
    return evt::ScopeSpeed{frame[7]};
  }
  return std::nullopt;
}

}  // namespace ondalink::civ
