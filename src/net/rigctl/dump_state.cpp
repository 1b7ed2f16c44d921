#include "net/rigctl/dump_state.hpp"

#include <cstdio>

#include "net/rigctl/hamlib_codes.hpp"
#include "radio/levels.hpp"
#include "radio/switches.hpp"
#include "net/rigctl/mode_names.hpp"

namespace ondalink::rigctl {
namespace {

using namespace hamlib;

constexpr std::uint64_t kSsbModes = kModeUsb | kModeLsb | kModePktUsb | kModePktLsb;
constexpr std::uint64_t kAmModes = kModeAm | kModePktAm;
constexpr std::uint64_t kFmModes = kModeFm | kModePktFm;
constexpr std::uint64_t kAllModes = kSsbModes | kModeCw | kAmModes | kFmModes;
constexpr std::uint32_t kVfos = kVfoA | kVfoB;

constexpr std::uint64_t kGainLevels = [] {
  std::uint64_t bits = 0;
  for (const LevelDescription& level : kLevels) bits |= level.rigctl_bit;
  return bits;
}();
constexpr std::uint64_t kFunctions = [] {
  std::uint64_t bits = kFuncTuner;
  for (const SwitchDescription& entry : kSwitches) bits |= entry.rigctl_bit;
  return bits;
}();
constexpr std::uint64_t kSetLevels = kGainLevels | kLevelPreamp | kLevelAtt | kLevelAgc;
constexpr std::uint64_t kGetLevels =
    kSetLevels | kLevelStrength | kLevelRfPowerMeter | kLevelSwr | kLevelAlc | kLevelCompMeter;

struct Band {
  std::uint64_t low_hz;
  std::uint64_t high_hz;
};

// Amateur bands the IC-7300 transmits on (region 1), at 2 W to 100 W.
constexpr Band kTransmitBands[] = {
    {1'810'000, 2'000'000},   {3'500'000, 3'800'000},   {7'000'000, 7'200'000},
    {10'100'000, 10'150'000}, {14'000'000, 14'350'000}, {18'068'000, 18'168'000},
    {21'000'000, 21'450'000}, {24'890'000, 24'990'000}, {28'000'000, 29'700'000},
    {50'000'000, 52'000'000}, {70'000'000, 70'500'000},
};
constexpr int kTransmitLowMilliwatts = 2'000;
constexpr int kTransmitHighMilliwatts = 100'000;

constexpr int kTuningSteps[] = {1, 10, 100, 1'000, 5'000, 9'000, 10'000, 12'500, 20'000, 25'000, 100'000};

std::string line(const char* format, auto... values) {
  char text[160];
  const int length = std::snprintf(text, sizeof text, format, values...);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return "\n";
  return std::string(text, static_cast<std::size_t>(length)) + '\n';
}

std::string hex(std::uint64_t value) { return line("0x%llx", static_cast<unsigned long long>(value)); }

std::string range(std::uint64_t low_hz, std::uint64_t high_hz, int low_mw, int high_mw) {
  return line("%llu.000000 %llu.000000 0x%llx %d %d 0x%x 0x%x", static_cast<unsigned long long>(low_hz),
              static_cast<unsigned long long>(high_hz), static_cast<unsigned long long>(kAllModes), low_mw,
              high_mw, kVfos, kAnt1);
}

// Hamlib reads the first width listed for a mode as its normal one, then narrower and wider.
std::string filters(std::uint64_t modes, Mode mode) {
  const auto widths = filter_widths(mode);
  std::string text;
  for (const int width : {widths[1], widths[2], widths[0]}) {
    text += line("0x%llx %d", static_cast<unsigned long long>(modes), width);
  }
  return text;
}

}  // namespace

std::string dump_state_text() {
  std::string text;
  text += "1\n";  // protocol version: the key=value block follows the masks
  text += line("%d", kModelIc7300);
  text += "1\n";  // ITU region
  text += range(kLowestFrequencyHz, kHighestFrequencyHz, -1, -1);
  text += "0 0 0 0 0 0 0\n";
  for (const Band& band : kTransmitBands) {
    text += range(band.low_hz, band.high_hz, kTransmitLowMilliwatts, kTransmitHighMilliwatts);
  }
  text += "0 0 0 0 0 0 0\n";
  for (const int step : kTuningSteps) text += line("0x%llx %d", static_cast<unsigned long long>(kAllModes), step);
  text += "0 0\n";
  text += filters(kSsbModes, Mode::Usb);
  text += filters(kModeCw, Mode::Cw);
  text += filters(kAmModes, Mode::Am);
  text += filters(kFmModes, Mode::Fm);
  text += "0 0\n";
  text += "0\n";  // max RIT, Hz: not offered here
  text += "0\n";  // max XIT
  text += "0\n";  // max IF shift
  text += "0\n";  // announces
  text += "10 20\n";  // preamp, dB
  text += "20\n";  // attenuator, dB
  text += hex(kFunctions);  // functions it reads
  text += hex(kFunctions);  // functions it sets
  text += hex(kGetLevels);
  text += hex(kSetLevels);
  text += "0x0\n";  // parameters it reads
  text += "0x0\n";  // parameters it sets
  text += "vfo_ops=0x0\n";
  text += line("ptt_type=0x%x", kPttTypeRig);
  // Frequency and mode "targetable": else Hamlib's client flips to VFO B and back to read it
  // as it opens. Unnamed VFOs read the selected one, as rigctld does outside its VFO mode.
  text += "targetable_vfo=0x3\n";
  text += "has_set_vfo=1\n";
  text += "has_get_vfo=1\n";
  text += "has_set_freq=1\n";
  text += "has_get_freq=1\n";
  text += "has_set_conf=0\n";
  text += "has_get_conf=0\n";
  text += "has_power2mW=0\n";
  text += "has_mW2power=0\n";
  text += "timeout=1000\n";
  text += line("rig_model=%d", kModelIc7300);
  text += "rigctld_version=Ondalink\n";
  text += line("agc_levels=%d=FAST %d=MEDIUM %d=SLOW", kAgcFast, kAgcMedium, kAgcSlow);
  text += "done\n";
  return text;
}

}  // namespace ondalink::rigctl
