/*
 * Translates between protocol mode names and the radio's mode plus DATA flag, and between
 * passbands in Hz and filter numbers 1 to 3. Both name directions share one table, while a second
 * table holds spellings that are accepted but not given back. The filter functions all draw on one
 * width list per mode, ordered widest first.
 */
#include "net/rigctl/mode_names.hpp"

#include <algorithm>

namespace ondalink::rigctl {
namespace {

struct NamedMode {
  std::string_view name;
  RigMode mode;
};

constexpr NamedMode kModes[] = {
    {"USB", {Mode::Usb, false}},   {"LSB", {Mode::Lsb, false}},    {"CW", {Mode::Cw, false}},
    {"AM", {Mode::Am, false}},     {"FM", {Mode::Fm, false}},      {"PKTUSB", {Mode::Usb, true}},
    {"PKTLSB", {Mode::Lsb, true}}, {"PKTFM", {Mode::Fm, true}},    {"PKTAM", {Mode::Am, true}},
};

// Hamlib 4.5 prints PKTFM and PKTAM under these names and sends them in set_mode.
constexpr NamedMode kOtherNames[] = {{"FM-D", {Mode::Fm, true}}, {"AM-D", {Mode::Am, true}}};

}  // namespace

std::optional<RigMode> parse_mode_name(std::string_view name) {
  for (const NamedMode& named : kModes) {
    if (named.name == name) return named.mode;
  }
  for (const NamedMode& named : kOtherNames) {
    if (named.name == name) return named.mode;
  }
  return std::nullopt;
}

std::string_view mode_name(RigMode mode) {
  // The table has no CW entry with data set, so the flag is dropped here; otherwise the search
  // would fall through to "USB".
  const bool data = mode.data && mode.mode != Mode::Cw;
  for (const NamedMode& named : kModes) {
    if (named.mode.mode == mode.mode && named.mode.data == data) return named.name;
  }
  return "USB";
}

std::array<int, 3> filter_widths(Mode mode) {
  switch (mode) {
    case Mode::Lsb:
    case Mode::Usb: return {3000, 2400, 1800};
    case Mode::Cw: return {1200, 500, 250};
    case Mode::Am: return {9000, 6000, 3000};
    case Mode::Fm: return {15000, 10000, 7000};
  }
  return {3000, 2400, 1800};
}

int filter_width(Mode mode, std::uint8_t filter) {
  // Clamping comes before the subtraction, so filter 0 gives index 0 rather than wrapping, and 9
  // gives index 2.
  const std::size_t index = std::clamp<std::uint8_t>(filter, 1, 3) - 1u;
  return filter_widths(mode)[index];
}

std::uint8_t nearest_filter(Mode mode, long long passband_hz) {
  const auto widths = filter_widths(mode);
  std::uint8_t best = 1;
  long long best_distance = -1;
  for (std::uint8_t i = 0; i < widths.size(); ++i) {
    const long long distance = passband_hz > widths[i] ? passband_hz - widths[i] : widths[i] - passband_hz;
    // The strict comparison keeps the earlier, wider filter on a tie: 2700 Hz in USB is 300 from
    // both 3000 and 2400, so filter 1 wins.
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<std::uint8_t>(i + 1);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace ondalink::rigctl
