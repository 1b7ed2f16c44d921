/*
 * Answers the scope commands (27 xx) and makes up the sweeps that go with them. answer() changes
 * the stored settings; sweep_frames() picks the frequency range from them, has points() compute
 * the trace over it and cuts the result into CI-V frames. A change therefore shows from the next
 * sweep on. The same settings, carriers, tuned frequency and sequence number give the same bytes.
 * on_, output_ and speed_ are only stored and reported here: sweep_frames() does not look at them.
 */
#include "sim_scope.hpp"

#include <algorithm>
#include <cmath>

#include "comm/scope_codec.hpp"

namespace ondalink::sim {

namespace {

// Noise runs from 14 to 22: the floor plus a remainder of 0 to 8.
constexpr std::uint8_t kNoiseFloor = 14;
constexpr std::uint8_t kNoiseSpread = 9;

Bytes to_controller(std::initializer_list<std::uint8_t> body) {
  Bytes frame;
  frame.reserve(body.size() + 5);
  for (const std::uint8_t byte : {civ::kPreamble, civ::kPreamble, civ::kControllerAddress, civ::kRadioAddress}) {
    frame.push_back(byte);
  }
  for (const std::uint8_t byte : body) frame.push_back(byte);
  frame.push_back(civ::kEndOfMessage);
  return frame;
}

Bytes ack() { return to_controller({civ::kAck}); }
Bytes nak() { return to_controller({civ::kNak}); }

// Holds for 0 to 99 only, as the tens must fit in four bits: 50 becomes 0x50.
std::uint8_t bcd(unsigned value) { return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10)); }

// A half-byte above 9 is no decimal digit, so 0x75 gives 75 and 0x7A gives nothing.
std::optional<unsigned> from_bcd(std::uint8_t byte) {
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return std::nullopt;
  return (byte >> 4) * 10u + (byte & 0x0Fu);
}

// A cheap, repeatable noise source: the same sweep and point give the same value.
std::uint32_t mix(std::uint64_t a, std::uint64_t b) {
  // The products wrap around, which is well defined for unsigned values. The shifts bring high
  // bits down to the low ones, on which the callers' remainders depend.
  std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<std::uint32_t>(x);
}

}  // namespace

// An empty body or an unknown sub-command gives nullopt, which SimRadio::answer() turns into a
// NAK; a known one with bad data gets its NAK here. With no data after its selector a command is a
// query, otherwise it sets.
std::optional<std::vector<Bytes>> SimScope::answer(std::span<const std::uint8_t> body, std::uint64_t tuned_hz) {
  if (body.empty()) return std::nullopt;
  const std::uint8_t sub = body[0];
  const auto data = body.subspan(1);
  switch (sub) {
    case 0x10:
    case 0x11: {
      bool& flag = sub == 0x10 ? on_ : output_;
      if (data.empty()) return std::vector<Bytes>{to_controller({0x27, sub, static_cast<std::uint8_t>(flag)})};
      if (data.size() != 1 || data[0] > 1) return std::vector<Bytes>{nak()};
      flag = data[0] == 1;
      return std::vector<Bytes>{ack()};
    }
    case 0x14:
      if (data.empty() || data[0] != 0x00) return std::vector<Bytes>{nak()};
      if (data.size() == 1) return std::vector<Bytes>{to_controller({0x27, 0x14, 0x00, static_cast<std::uint8_t>(fixed_)})};
      if (data.size() != 2 || data[1] > 1) return std::vector<Bytes>{nak()};
      // The edges are taken only on the change from centred to fixed. Repeating the command,
      // tuning or choosing another span later leaves them where they are. At 14,074,000 Hz with a
      // half span of 50,000 they become 14,024,000 and 14,124,000.
      if (data[1] == 1 && !fixed_) {
        // The radio's fixed edges for the band; here, where the centred span stood.
        fixed_low_hz_ = tuned_hz > half_span_hz_ ? tuned_hz - half_span_hz_ : 0;
        fixed_high_hz_ = tuned_hz + half_span_hz_;
      }
      fixed_ = data[1] == 1;
      return std::vector<Bytes>{ack()};
    case 0x15: {
      if (data.empty() || data[0] != 0x00) return std::vector<Bytes>{nak()};
      if (data.size() == 1) {
        const auto span = civ::encode_frequency(half_span_hz_);
        return std::vector<Bytes>{to_controller({0x27, 0x15, 0x00, span[0], span[1], span[2], span[3], span[4]})};
      }
      if (data.size() != 6) return std::vector<Bytes>{nak()};
      std::uint64_t hz = 0;
      // The lowest pair of digits comes first on the wire, so the bytes are read from the last
      // back to data[1]; data[0] is the selector. 00 00 05 00 00 builds up 0, 0, 5, 500, 50,000.
      for (std::size_t i = 5; i >= 1; --i) {
        const auto pair = from_bcd(data[i]);
        if (!pair) return std::vector<Bytes>{nak()};
        hz = hz * 100 + *pair;
      }
      if (std::find(kScopeHalfSpans.begin(), kScopeHalfSpans.end(), hz) == kScopeHalfSpans.end()) {
        return std::vector<Bytes>{nak()};
      }
      half_span_hz_ = static_cast<std::uint32_t>(hz);
      return std::vector<Bytes>{ack()};
    }
    case 0x19: {
      if (data.empty() || data[0] != 0x00) return std::vector<Bytes>{nak()};
      if (data.size() == 1) {
        // The level is kept in steps of half a dB and sent as hundredths with a separate sign
        // byte: -15 gives 750, sent as 07 50 01.
        const unsigned hundredths = static_cast<unsigned>(std::abs(ref_half_db_)) * 50;
        return std::vector<Bytes>{to_controller({0x27, 0x19, 0x00, bcd(hundredths / 100), bcd(hundredths % 100),
                                                 static_cast<std::uint8_t>(ref_half_db_ < 0)})};
      }
      // A wrong length leaves both values empty, and the test below checks them before it reads
      // data[3], which may not exist.
      const auto high = data.size() == 4 ? from_bcd(data[1]) : std::nullopt;
      const auto low = data.size() == 4 ? from_bcd(data[2]) : std::nullopt;
      if (!high || !low || data[3] > 1) return std::vector<Bytes>{nak()};
      const unsigned hundredths = *high * 100 + *low;
      // Only half-dB steps up to 20 dB pass, so ref_half_db_ stays within -40 to 40.
      if (hundredths % 50 != 0 || hundredths > 2000) return std::vector<Bytes>{nak()};
      ref_half_db_ = static_cast<int>(hundredths / 50) * (data[3] == 1 ? -1 : 1);
      return std::vector<Bytes>{ack()};
    }
    case 0x1A:
      if (data.empty() || data[0] != 0x00) return std::vector<Bytes>{nak()};
      if (data.size() == 1) return std::vector<Bytes>{to_controller({0x27, 0x1A, 0x00, speed_})};
      if (data.size() != 2 || data[1] > 2) return std::vector<Bytes>{nak()};
      speed_ = data[1];
      return std::vector<Bytes>{ack()};
    default:
      return std::nullopt;
  }
}

// The first point lies on low_hz and the last on high_hz. high_hz must not be below low_hz, since
// the unsigned difference would wrap.
std::vector<std::uint8_t> SimScope::points(std::uint64_t low_hz, std::uint64_t high_hz, std::uint64_t sequence) const {
  std::vector<std::uint8_t> values(kSweepPoints);
  const double bin_hz = static_cast<double>(high_hz - low_hz) / static_cast<double>(kSweepPoints - 1);
  for (std::size_t i = 0; i < kSweepPoints; ++i) {
    const double hz = static_cast<double>(low_hz) + bin_hz * static_cast<double>(i);
    double value = kNoiseFloor + static_cast<double>(mix(sequence, i) % kNoiseSpread);
    for (const Carrier& carrier : carriers_) {
      // A carrier narrower than the spacing of the points is widened to it; otherwise it could
      // fall between two points and vanish at wide spans.
      const double width = std::max(static_cast<double>(carrier.width_hz), bin_hz);
      const double distance = (hz - static_cast<double>(carrier.hz)) / width;
      // Beyond four widths the bell curve is below a millionth of its peak.
      if (std::abs(distance) > 4) continue;
      // A little fading, so that the peaks breathe from sweep to sweep.
      const double fade = 0.85 + 0.15 * static_cast<double>(mix(sequence / 4, carrier.hz) % 100) / 100.0;
      // The strongest contribution wins, so overlapping carriers do not add up. One width off the
      // centre a peak has fallen to about 37 %. The fade stays at 0.85 or more and holds for four
      // sweeps, because it is drawn from sequence / 4.
      value = std::max(value, kNoiseFloor + carrier.strength * fade * std::exp(-distance * distance));
    }
    // Added after the carriers, so noise and peaks shift alike by one unit per half dB; the clamp
    // then keeps the sum within what a point may hold.
    value += ref_half_db_;
    values[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0, static_cast<double>(kSweepMaxValue)));
  }
  return values;
}

std::vector<Bytes> SimScope::sweep_frames(std::uint64_t tuned_hz, std::uint64_t sequence) const {
  // Near the bottom of the range the lower edge stops at 0 instead of wrapping.
  std::uint64_t low = fixed_ ? fixed_low_hz_ : tuned_hz - std::min<std::uint64_t>(tuned_hz, half_span_hz_);
  std::uint64_t high = fixed_ ? fixed_high_hz_ : tuned_hz + half_span_hz_;
  // points() needs a rising range, so an empty or reversed one is replaced by two half spans above
  // its lower edge.
  if (high <= low) high = low + 2 * half_span_hz_;
  const std::vector<std::uint8_t> values = points(low, high, sequence);

  std::vector<Bytes> frames;
  frames.reserve(civ::kSweepDivisions);
  // The two frequencies in the header depend on the mode: lower and upper edge when fixed, centre
  // and half span when centred.
  const auto first = civ::encode_frequency(fixed_ ? low : tuned_hz);
  const auto second = civ::encode_frequency(fixed_ ? high : half_span_hz_);
  const auto total = bcd(civ::kSweepDivisions);
  frames.push_back(to_controller({0x27, 0x00, 0x00, 0x01, total, static_cast<std::uint8_t>(fixed_ ? 0x01 : 0x00),
                                  first[0], first[1], first[2], first[3], first[4], second[0], second[1], second[2],
                                  second[3], second[4], 0x00}));
  // Division 1 is the header and carries no points, so the trace starts with division 2 at index
  // 0. The last division is cut off where the points end.
  for (unsigned division = 2; division <= civ::kSweepDivisions; ++division) {
    Bytes frame{civ::kPreamble, civ::kPreamble, civ::kControllerAddress, civ::kRadioAddress, 0x27, 0x00, 0x00,
                bcd(division), total};
    const std::size_t from = (division - 2) * civ::kPointsPerDivision;
    const std::size_t to = std::min(from + civ::kPointsPerDivision, kSweepPoints);
    frame.insert(frame.end(), values.begin() + static_cast<std::ptrdiff_t>(from),
                 values.begin() + static_cast<std::ptrdiff_t>(to));
    frame.push_back(civ::kEndOfMessage);
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Each entry is frequency in Hz, strength above the noise floor, and width in Hz.
std::vector<SimScope::Carrier> test_carriers() {
  return {
      {14'070'500, 40, 150},  {14'072'000, 55, 150},  {14'074'600, 70, 1'500}, {14'076'200, 48, 150},
      {14'080'000, 35, 250},  {7'074'000, 75, 1'500}, {7'100'000, 60, 1'300},  {5'950'000, 90, 4'500},
      {6'070'000, 80, 4'500}, {7'300'000, 85, 4'500}, {9'410'000, 95, 4'500},  {9'580'000, 70, 4'500},
      {11'750'000, 88, 4'500}, {15'400'000, 75, 4'500},
  };
}

}  // namespace ondalink::sim
