/*
 * Turns radio commands into CI-V frames, and complete frames from the line back into events. On
 * the way out, command_frame picks the command bytes and data and hands them to build_frame, or to
 * the scope codec for scope commands; read requests come ready-made from a table built at compile
 * time. On the way in, origin_of and the small tests sort a frame by its addresses and command
 * byte, and parse_frame makes at most one event of it. Nothing is remembered between calls, so the
 * caller supplies the last filter and the data flag.
 */
#include "comm/civ_codec.hpp"

#include <algorithm>
#include <type_traits>

#include "comm/scope_codec.hpp"

namespace ondalink::civ {

namespace {

// Does not check the nibbles: 0x1F gives 1 * 10 + 15 = 25. Where garbled digits must be refused,
// is_bcd has to run first.
std::uint8_t bcd_value(std::uint8_t byte) { return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F)); }

bool is_bcd(std::span<const std::uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; });
}

// Both arguments must be 0 to 9; a larger `units` would spill into the tens nibble.
std::uint8_t bcd_pair(unsigned tens, unsigned units) {
  return static_cast<std::uint8_t>((tens << 4) | units);
}

// A fixed-size frame, so that the whole table can be a compile-time constant. Only the first
// `length` bytes belong to the frame; the rest stay zero.
struct PollFrame {
  std::uint8_t length;
  std::array<std::uint8_t, 9> bytes;
};

// Five bytes surround the command: two preambles, two addresses and FD. With nine bytes of room a
// command may have four at most, and a longer one stops the build because the table is evaluated
// at compile time. 15 02 becomes FE FE 94 E0 15 02 FD, length 7.
constexpr PollFrame poll(std::span<const std::uint8_t> command) {
  PollFrame frame{static_cast<std::uint8_t>(command.size() + 5),
                  {kPreamble, kPreamble, kRadioAddress, kControllerAddress}};
  for (std::size_t i = 0; i < command.size(); ++i) frame.bytes[4 + i] = command[i];
  frame.bytes[4 + command.size()] = kEndOfMessage;
  return frame;
}

// The fixed reads in the order of Poll.
constexpr std::uint8_t kSMeter[] = {0x15, 0x02};
constexpr std::uint8_t kTransmitStatus[] = {0x1C, 0x00};
constexpr std::uint8_t kFrequency[] = {0x03};
constexpr std::uint8_t kModeFilter[] = {0x04};
constexpr std::uint8_t kVfo[] = {0x07};
constexpr std::uint8_t kSplit[] = {0x0F};
constexpr std::uint8_t kPreamp[] = {0x16, 0x02};
constexpr std::uint8_t kAttenuator[] = {0x11};
constexpr std::uint8_t kAgc[] = {0x16, 0x12};
constexpr std::uint8_t kTuner[] = {0x1C, 0x01};
constexpr std::uint8_t kPowerMeter[] = {0x15, 0x11};
constexpr std::uint8_t kSwrMeter[] = {0x15, 0x12};
constexpr std::uint8_t kAlcMeter[] = {0x15, 0x13};
constexpr std::uint8_t kCompMeter[] = {0x15, 0x14};
// The second byte names the VFO that is not selected; parse_frame tells the answers apart by the
// same byte.
constexpr std::uint8_t kOtherFrequency[] = {0x25, 0x01};
constexpr std::uint8_t kOtherModeFilter[] = {0x26, 0x01};
constexpr std::uint8_t kVdMeter[] = {0x15, 0x15};
constexpr std::uint8_t kIdMeter[] = {0x15, 0x16};

// The position in this table is the numeric value of Poll, so the list must follow the enum
// exactly. An entry out of place would send another read than the one asked for, and a missing one
// would leave a frame of length 0.
constexpr std::array<PollFrame, kPollCount> make_poll_frames() {
  std::array<PollFrame, kPollCount> frames = {
      poll(kSMeter), poll(kTransmitStatus), poll(kFrequency), poll(kModeFilter), poll(kVfo),
      poll(kSplit),  poll(kPreamp),         poll(kAttenuator), poll(kAgc),       poll(kTuner),
      poll(kPowerMeter), poll(kSwrMeter),   poll(kAlcMeter),  poll(kCompMeter), poll(kOtherFrequency),
      poll(kOtherModeFilter), poll(kVdMeter), poll(kIdMeter),
  };
  // Levels, then switches, are placed by the same sums as level_poll and switch_poll; the two
  // sides must change together.
  for (std::size_t i = 0; i < kLevelCount; ++i) frames[kFixedPollCount + i] = poll(kLevels[i].civ.view());
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    frames[kFixedPollCount + kLevelCount + i] = poll(kSwitches[i].civ.view());
  }
  return frames;
}
constexpr std::array<PollFrame, kPollCount> kPollFrames = make_poll_frames();

// Merges several lambdas into one object whose call operator is chosen by argument type, which
// lets std::visit run one handler for each kind of command.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A setting written at its table address: the address's bytes, then `value`.
Bytes frame_at(const CivAddress& civ, std::span<const std::uint8_t> value) {
  // The first address byte is the command; the others travel as data ahead of the value. The
  // address must therefore hold at least one byte.
  const auto address = civ.view();
  Bytes data(address.begin() + 1, address.end());
  data.insert(data.end(), value.begin(), value.end());
  return build_frame(address[0], std::nullopt, data);
}

Bytes one_byte_frame(std::uint8_t command, std::optional<std::uint8_t> sub, std::uint8_t value) {
  const std::uint8_t data[] = {value};
  return build_frame(command, sub, data);
}

}  // namespace

// Takes two decimal digits a round, lowest first. 14074000 Hz gives 00, 40, 07, 14, 00. Digits
// above the tenth are dropped without notice.
std::array<std::uint8_t, 5> encode_frequency(std::uint64_t hz) {
  std::array<std::uint8_t, 5> bcd{};
  for (auto& byte : bcd) {
    const unsigned units = hz % 10;
    const unsigned tens = (hz / 10) % 10;
    byte = bcd_pair(tens, units);
    hz /= 100;
  }
  return bcd;
}

// Walks from the last byte, which holds the highest digits: 00 40 07 14 00 grows through 0, 14,
// 1407 and 140740 to 14074000. Digits are not checked, so parse_frame tests them with is_bcd
// beforehand.
std::uint64_t decode_frequency(std::span<const std::uint8_t, 5> bcd) {
  std::uint64_t hz = 0;
  for (auto it = bcd.rbegin(); it != bcd.rend(); ++it) hz = hz * 100 + bcd_value(*it);
  return hz;
}

// The hundreds stand alone in the first byte, the tens and units share the second: 128 becomes 01
// 28.
std::array<std::uint8_t, 2> encode_level(std::uint8_t value) {
  return {static_cast<std::uint8_t>(value / 100), bcd_pair(value / 10 % 10, value % 10)};
}

// 01 28 gives 1 * 100 + 28 = 128, while 02 56 gives 256 and is capped. Empty input gives 0.
std::uint8_t decode_level(std::span<const std::uint8_t> bcd) {
  std::uint64_t sum = 0;
  for (const std::uint8_t byte : bcd) {
    sum = sum * 100 + bcd_value(byte);
    if (sum > 255) return 255;  // stops long inputs from overflowing, too
  }
  return static_cast<std::uint8_t>(sum);
}

// Data is copied as it is, without escaping. A byte FD inside it would end the frame early for a
// reader that cuts at the first FD, as FrameAssembler does.
Bytes build_frame(std::uint8_t command, std::optional<std::uint8_t> sub_command,
                  std::span<const std::uint8_t> data) {
  Bytes frame{kPreamble, kPreamble, kRadioAddress, kControllerAddress, command};
  if (sub_command) frame.push_back(*sub_command);
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(kEndOfMessage);
  return frame;
}

// There is no catch-all handler, so a new kind of command does not compile until it is given a
// frame here or an explicit nothing. The result may hold more than one frame back to back, as when
// the scope's output is turned on.
std::optional<Bytes> command_frame(const RadioCommand& command, std::uint8_t last_filter) {
  return std::visit(
      Overloaded{
          [](const cmd::SetFrequency& c) -> std::optional<Bytes> {
            return build_frame(0x05, std::nullopt, encode_frequency(c.hz));
          },
          [](const cmd::SetMode& c) -> std::optional<Bytes> {
            const std::uint8_t data[] = {static_cast<std::uint8_t>(c.mode), c.filter};
            return build_frame(0x06, std::nullopt, data);
          },
          [&](const cmd::SetDataMode& c) -> std::optional<Bytes> {
            // Switching data mode on also writes a filter, so the last one set is sent again to
            // keep it. With filter 2 the bytes after the addresses are 1A 06 01 02 FD.
            const std::uint8_t on[] = {0x01, last_filter};
            const std::uint8_t off[] = {0x00, 0x00};
            return build_frame(0x1A, 0x06, c.on ? std::span<const std::uint8_t>(on) : off);
          },
          [](const cmd::SetPtt& c) -> std::optional<Bytes> { return one_byte_frame(0x1C, 0x00, c.on ? 1 : 0); },
          [](const cmd::SelectVfo& c) -> std::optional<Bytes> {
            return build_frame(0x07, c.vfo_b ? 0x01 : 0x00);
          },
          [](const cmd::SwapVfo&) -> std::optional<Bytes> { return build_frame(0x07, 0xB0); },
          [](const cmd::EqualizeVfo&) -> std::optional<Bytes> { return build_frame(0x07, 0xA0); },
          [](const cmd::SetSplit& c) -> std::optional<Bytes> { return build_frame(0x0F, c.on ? 0x01 : 0x00); },
          [](const cmd::SetLevel& c) -> std::optional<Bytes> {
            return frame_at(describe(c.level).civ, encode_level(c.value));
          },
          [](const cmd::SetSwitch& c) -> std::optional<Bytes> {
            const std::uint8_t state[] = {c.on ? std::uint8_t{0x01} : std::uint8_t{0x00}};
            return frame_at(describe(c.which).civ, state);
          },
          [](const cmd::SetPreamp& c) -> std::optional<Bytes> { return one_byte_frame(0x16, 0x02, c.value); },
          [](const cmd::SetAgc& c) -> std::optional<Bytes> { return one_byte_frame(0x16, 0x12, c.value); },
          [](const cmd::SetAttenuator& c) -> std::optional<Bytes> {
            return one_byte_frame(0x11, std::nullopt, c.on ? 0x20 : 0x00);
          },
          [](const cmd::SetTuner& c) -> std::optional<Bytes> { return one_byte_frame(0x1C, 0x01, c.on ? 1 : 0); },
          [](const cmd::Disconnect&) -> std::optional<Bytes> { return std::nullopt; },
          [](const cmd::SetMeterPace&) -> std::optional<Bytes> { return std::nullopt; },
          [](const cmd::SendMorse& c) -> std::optional<Bytes> {
            // The characters go out as their own byte values, with no translation.
            const auto text = c.view();
            const Bytes characters(text.begin(), text.end());
            return build_frame(0x17, std::nullopt, characters);
          },
          [](const cmd::StopMorse&) -> std::optional<Bytes> { return build_frame(0x17, 0xFF); },
          [](const cmd::SetScopeOutput& c) -> std::optional<Bytes> { return scope_output_frames(c.on); },
          [](const cmd::SetScopeSpan& c) -> std::optional<Bytes> { return scope_span_frame(c.half_span_hz); },
          [](const cmd::SetScopeFixed& c) -> std::optional<Bytes> { return scope_fixed_frame(c.fixed); },
          [](const cmd::SetScopeRef& c) -> std::optional<Bytes> { return scope_ref_frame(c.half_db); },
          [](const cmd::SetScopeSpeed& c) -> std::optional<Bytes> { return scope_speed_frame(c.speed); },
          [](const cmd::ReadScopeSettings&) -> std::optional<Bytes> { return scope_settings_read_frames(); },
          [](const cmd::SetOtherFrequency& c) -> std::optional<Bytes> {
            return build_frame(0x25, 0x01, encode_frequency(c.hz));
          },
          [](const cmd::SetOtherMode& c) -> std::optional<Bytes> {
            // Mode, data flag, filter: the order in which parse_frame reads command 26 back.
            const std::uint8_t data[] = {static_cast<std::uint8_t>(c.mode), c.data ? std::uint8_t{1} : std::uint8_t{0},
                                         c.filter};
            return build_frame(0x26, 0x01, data);
          },
      },
      command);
}

// The span points into the constant table, so it stays valid for the whole run. `poll` must be
// below kPollCount; it is not checked.
std::span<const std::uint8_t> poll_frame(Poll poll) {
  const PollFrame& frame = kPollFrames[static_cast<std::size_t>(poll)];
  return {frame.bytes.data(), frame.length};
}

Origin origin_of(std::span<const std::uint8_t> frame) {
  if (frame.size() < 5) return Origin::Other;
  const std::uint8_t to = frame[2];
  const std::uint8_t from = frame[3];
  // Tested before the addresses are compared, because a jam code may stand in place of either
  // address or of the command.
  if (to == kJamCode || from == kJamCode || frame[4] == kJamCode) return Origin::Collision;
  if (from == kRadioAddress && (to == kControllerAddress || to == kBroadcastAddress)) return Origin::Radio;
  if (from == kControllerAddress && to == kRadioAddress) return Origin::Echo;
  return Origin::Other;
}

// Six bytes is a frame with nothing after its command byte. The addresses are not looked at here;
// origin_of tells who sent it.
bool is_acknowledgment(std::span<const std::uint8_t> frame) { return frame.size() == 6 && frame[4] == kAck; }

bool is_refusal(std::span<const std::uint8_t> frame) { return frame.size() == 6 && frame[4] == kNak; }

bool is_unasked_report(std::span<const std::uint8_t> frame) {
  return frame.size() >= 5 && (frame[4] == 0x00 || frame[4] == 0x01);
}

// The answer carries at least one byte after 19 00. The read itself is only seven bytes long, so
// its echo does not pass for an answer.
bool is_transceiver_id(std::span<const std::uint8_t> frame) {
  return frame.size() >= 8 && frame[4] == 0x19 && frame[5] == 0x00;
}

std::span<const std::uint8_t> transceiver_id_frame() {
  static constexpr std::array<std::uint8_t, 7> kFrame = {0xFE, 0xFE, kRadioAddress, kControllerAddress,
                                                         0x19, 0x00, 0xFD};
  return kFrame;
}

// Expects a frame already cut from FE FE to FD and does not check those bytes itself. Nothing is
// returned for a frame that is too short, addressed otherwise, garbled or of an unlisted command.
std::optional<RadioEvent> parse_frame(std::span<const std::uint8_t> frame, bool remembered_data) {
  const std::size_t length = frame.size();
  if (length < 6) return std::nullopt;
  if ((frame[2] != kControllerAddress && frame[2] != kBroadcastAddress) || frame[3] != kRadioAddress) {
    return std::nullopt;
  }
  const std::uint8_t command = frame[4];
  // CI-V frames carry no checksum, but each answer has one length: a frame that
  // lost or gained a byte on the line, or a long one that lost its command byte,
  // has another, and digits that are not decimal are garbled too.
  const auto level_at = [&](std::size_t first) -> std::optional<std::uint8_t> {
    const auto bcd = frame.subspan(first, 2);
    if (!is_bcd(bcd)) return std::nullopt;
    return decode_level(bcd);
  };

  // Both table lookups run before the switch and return either way: a frame at a table address
  // never reaches the cases below, even when its value is refused.
  if (const auto level = level_at_address(frame.subspan(4))) {
    const std::size_t value_at = 4 + describe(*level).civ.size;
    // Two BCD bytes and FD follow the address. With a two-byte address the value starts at 6 and
    // the frame must be 9 long.
    if (length != value_at + 3) return std::nullopt;
    const auto value = level_at(value_at);
    if (!value) return std::nullopt;
    return evt::Level{*level, *value};
  }
  if (const auto which = switch_at_address(frame.subspan(4))) {
    const std::size_t state_at = 4 + describe(*which).civ.size;
    if (length != state_at + 2 || frame[state_at] > 0x01) return std::nullopt;
    return evt::Switch{*which, frame[state_at] == 0x01};
  }

  switch (command) {
    case 0x03:
    case 0x00: {
      // Five bytes of header, five of BCD and FD make 11.
      if (length != 11 || !is_bcd(frame.subspan(5, 5))) return std::nullopt;
      const std::uint64_t hz = decode_frequency(frame.subspan<5, 5>());
      // Digits can be decimal and still be wrong; a frequency outside 30 kHz to 74.8 MHz gives no
      // event.
      if (hz < 30'000 || hz > 74'800'000) return std::nullopt;
      return evt::Frequency{hz};
    }
    case 0x04:
    case 0x01: {
      if (length != 8 && length != 9) return std::nullopt;
      const auto mode = mode_from_code(frame[5]);
      if (!mode) return std::nullopt;
      // The short form has no data flag, so the remembered one stands in for it.
      if (length == 8) return evt::ModeFilter{remembered_data, *mode, frame[6]};
      return evt::ModeFilter{frame[6] == 0x01, *mode, frame[7]};
    }
    case 0x07:
      if (length != 7) return std::nullopt;
      if (frame[5] == 0x00) return evt::Vfo{false};
      if (frame[5] == 0x01) return evt::Vfo{true};
      return std::nullopt;
    case 0x0F:
      if (length != 7 || frame[5] > 0x01) return std::nullopt;
      return evt::Split{frame[5] == 0x01};
    case 0x15: {
      if (length != 9) return std::nullopt;
      const auto value = level_at(6);
      if (!value) return std::nullopt;
      // The sub-command is passed on unchecked as the meter's number.
      return evt::Meter{frame[5], *value};
    }
    case 0x11:
      if (length != 7 || (frame[5] != 0x00 && frame[5] != 0x20)) return std::nullopt;
      return evt::Attenuator{frame[5] == 0x20};
    // These two carry their value in byte 6.
    case 0x16:
      if (length != 8) return std::nullopt;
      if (frame[5] == 0x02) return evt::Preamp{frame[6]};
      if (frame[5] == 0x12) return evt::Agc{frame[6]};
      return std::nullopt;
    case 0x1C:
      if (length != 8) return std::nullopt;
      // A status that is neither says nothing, least of all "receive".
      if (frame[5] == 0x00 && frame[6] <= 0x01) return evt::Transmitting{frame[6] == 0x01};
      // 01 on, 02 tuning: both mean the tuner is in the line.
      if (frame[5] == 0x01 && frame[6] <= 0x02) return evt::Tuner{frame[6] != 0x00};
      return std::nullopt;
    // 25 and 26 name the VFO: 00 the selected one, 01 the other.
    case 0x25: {
      // One byte more than the answer to 03, for the VFO, which moves the digits to byte 6.
      if (length != 12 || frame[5] > 0x01 || !is_bcd(frame.subspan(6, 5))) return std::nullopt;
      const std::uint64_t hz = decode_frequency(frame.subspan<6, 5>());
      if (hz < 30'000 || hz > 74'800'000) return std::nullopt;
      if (frame[5] == 0x01) return evt::OtherFrequency{hz};
      return evt::Frequency{hz};
    }
    case 0x26: {
      if (length != 10 || frame[5] > 0x01 || frame[7] > 0x01 || frame[8] < 1 || frame[8] > 3) return std::nullopt;
      const auto mode = mode_from_code(frame[6]);
      if (!mode) return std::nullopt;
      if (frame[5] == 0x01) return evt::OtherModeFilter{frame[7] == 0x01, *mode, frame[8]};
      return evt::ModeFilter{frame[7] == 0x01, *mode, frame[8]};
    }
    case 0x27:
      return parse_scope_setting(frame);
    default:
      return std::nullopt;
  }
}

}  // namespace ondalink::civ
