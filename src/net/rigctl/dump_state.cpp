#include "net/rigctl/dump_state.hpp"

#include <cstdio>

#include "net/rigctl/hamlib_codes.hpp"
#include "net/rigctl/level_names.hpp"
#include "net/rigctl/mode_names.hpp"

namespace ondalink::rigctl {
namespace {

using namespace hamlib;

constexpr std::uint64_t kSsbModes = kModeUsb | kModeLsb | kModePktUsb | kModePktLsb;
constexpr std::uint64_t kAmModes = kModeAm | kModePktAm;
constexpr std::uint64_t kFmModes = kModeFm | kModePktFm;
constexpr std::uint64_t kAllModes = kSsbModes | kModeCw | kAmModes | kFmModes;
constexpr std::uint32_t kVfos = kVfoA | kVfoB;

struct Band {
  std::uint64_t low_hz;
  std::uint64_t high_hz;
  int high_mw;  // the most the IC-7300 gives there outside AM
};

// Amateur bands the IC-7300 transmits on (region 1): 2 W to 100 W, 50 W on 4 m.
constexpr Band kTransmitBands[] = {
    {1'810'000, 2'000'000, 100'000},   {3'500'000, 3'800'000, 100'000},   {7'000'000, 7'200'000, 100'000},
    {10'100'000, 10'150'000, 100'000}, {14'000'000, 14'350'000, 100'000}, {18'068'000, 18'168'000, 100'000},
    {21'000'000, 21'450'000, 100'000}, {24'890'000, 24'990'000, 100'000}, {28'000'000, 29'700'000, 100'000},
    {50'000'000, 52'000'000, 100'000}, {70'000'000, 70'500'000, 50'000},
};
constexpr int kTransmitLowMilliwatts = 2'000;
// AM's carrier gets a quarter of the power, from 1 W.
constexpr int kAmLowMilliwatts = 1'000;
constexpr int kAmShare = 4;

// The IC-7300's tuning steps: 1 Hz and 10 Hz fine tuning, then its TS menu.
constexpr int kTuningSteps[] = {1,      10,     100,    1'000,  5'000,  6'250,  9'000,
                                10'000, 12'500, 20'000, 25'000, 50'000, 100'000};

std::string line(const char* format, auto... values) {
  char text[160];
  const int length = std::snprintf(text, sizeof text, format, values...);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return "\n";
  return std::string(text, static_cast<std::size_t>(length)) + '\n';
}

std::string hex(std::uint64_t value) { return line("0x%llx", static_cast<unsigned long long>(value)); }

std::string range(std::uint64_t low_hz, std::uint64_t high_hz, std::uint64_t modes, int low_mw, int high_mw) {
  return line("%llu.000000 %llu.000000 0x%llx %d %d 0x%x 0x%x", static_cast<unsigned long long>(low_hz),
              static_cast<unsigned long long>(high_hz), static_cast<unsigned long long>(modes), low_mw, high_mw,
              kVfos, kAnt1);
}

// Hamlib reads the first width listed for a mode as its normal one (FIL2, what "M <mode> 0"
// selects), then the narrower FIL3 and the wider FIL1.
std::string filters(std::uint64_t modes, Mode mode) {
  std::string text;
  for (const std::uint8_t filter : {kNormalFilter, std::uint8_t{3}, std::uint8_t{1}}) {
    const int width = filter_width(mode, filter);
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
  text += range(kLowestFrequencyHz, kHighestFrequencyHz, kAllModes, -1, -1);
  text += "0 0 0 0 0 0 0\n";
  for (const Band& band : kTransmitBands) {
    text += range(band.low_hz, band.high_hz, kAllModes & ~kAmModes, kTransmitLowMilliwatts, band.high_mw);
    text += range(band.low_hz, band.high_hz, kAmModes, kAmLowMilliwatts, band.high_mw / kAmShare);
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
  text += hex(function_bits());  // functions it reads
  text += hex(function_bits());  // functions it sets
  text += hex(readable_levels());
  text += hex(settable_levels());
  text += "0x0\n";  // parameters it reads
  text += "0x0\n";  // parameters it sets
  text += "vfo_ops=0x0\n";
  text += line("ptt_type=0x%x", kPttTypeRig);
  // No command names a VFO: Hamlib's client reaches VFO B by selecting it with V, which
  // addresses that client's next commands only (the radio keeps its selected VFO).
  text += "targetable_vfo=0x0\n";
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
