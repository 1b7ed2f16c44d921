#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"

// Icom CI-V: the frames this program writes to the IC-7300 and the replies it understands.
namespace ondalink::civ {

inline constexpr std::uint8_t kPreamble = 0xFE;
inline constexpr std::uint8_t kEndOfMessage = 0xFD;
inline constexpr std::uint8_t kRadioAddress = 0x94;
inline constexpr std::uint8_t kControllerAddress = 0xE0;
inline constexpr std::uint8_t kBroadcastAddress = 0x00;
inline constexpr std::uint8_t kJamCode = 0xFC;
inline constexpr std::uint8_t kAck = 0xFB;
inline constexpr std::uint8_t kNak = 0xFA;

using Bytes = std::vector<std::uint8_t>;

// 10 decimal digits of packed BCD, least significant byte first.
std::array<std::uint8_t, 5> encode_frequency(std::uint64_t hz);
std::uint64_t decode_frequency(std::span<const std::uint8_t, 5> bcd);

// 0 to 255 as the four BCD digits 0000 to 0255, most significant byte first.
std::array<std::uint8_t, 2> encode_level(std::uint8_t value);
// Big-endian packed BCD of any length, capped at 255; nibbles above 9 count at face value.
std::uint8_t decode_level(std::span<const std::uint8_t> bcd);

// FE FE 94 E0, the command, the sub-command if any, the data, FD.
Bytes build_frame(std::uint8_t command, std::optional<std::uint8_t> sub_command,
                  std::span<const std::uint8_t> data = {});

// The frame for a command; nothing for Disconnect nor SetMeterPace. `last_filter` is the filter of
// the last SetMode written (1 before any), used by SetDataMode(true).
std::optional<Bytes> command_frame(const RadioCommand& command, std::uint8_t last_filter);

// The read requests: a fixed few, then one for each level in the order of kLevels,
// then one for each switch in the order of kSwitches.
enum class Poll : std::uint8_t {
  SMeter,
  TransmitStatus,
  Frequency,
  ModeFilter,
  Vfo,
  Split,
  Preamp,
  Attenuator,
  Agc,
  Tuner,
  PowerMeter,
  SwrMeter,
  AlcMeter,
  CompMeter,
  OtherFrequency,
  OtherModeFilter,
  VdMeter,
  IdMeter,
  FirstLevel,
};
inline constexpr std::size_t kFixedPollCount = static_cast<std::size_t>(Poll::FirstLevel);
inline constexpr std::size_t kPollCount = kFixedPollCount + kLevelCount + kSwitchCount;

constexpr Poll level_poll(Level level) {
  return static_cast<Poll>(kFixedPollCount + index_of(level));
}
constexpr Poll switch_poll(Switch which) {
  return static_cast<Poll>(kFixedPollCount + kLevelCount + index_of(which));
}

std::span<const std::uint8_t> poll_frame(Poll poll);

// One complete frame, FE FE through FD, into at most one event. `remembered_data`
// is the data flag last written by SetDataMode (false before any).
std::optional<RadioEvent> parse_frame(std::span<const std::uint8_t> frame, bool remembered_data);

// Who a complete frame comes from, as its addresses tell.
enum class Origin : std::uint8_t {
  Radio,      // from the radio to this controller (or to all)
  Echo,       // this controller's own frame, sent back by the radio's "CI-V USB Echo Back"
  Collision,  // the jam code (FC) a station sends when frames collide on the bus
  Other,      // between other stations of the bus
};
Origin origin_of(std::span<const std::uint8_t> frame);

// The radio's OK (FB): it carried out the last command.
bool is_acknowledgment(std::span<const std::uint8_t> frame);
// The radio's NAK (FA): it refused the last command.
bool is_refusal(std::span<const std::uint8_t> frame);
// A change the radio reports unasked ("CI-V Transceive": commands 00 and 01), as
// against its answer to a read.
bool is_unasked_report(std::span<const std::uint8_t> frame);
// The radio's answer to a transceiver-ID read (19 00).
bool is_transceiver_id(std::span<const std::uint8_t> frame);
// The transceiver-ID read, which every IC-7300 answers whatever its settings.
std::span<const std::uint8_t> transceiver_id_frame();

}  // namespace ondalink::civ
