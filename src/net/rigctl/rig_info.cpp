/*
 * Renders a radio snapshot as VFO reports, either as named fields for one VFO or as a text block
 * covering both. Both forms pick the VFO's state through the same helper, which maps A and B onto
 * the snapshot's selected and other halves. The text block closes with a checksum over everything
 * before it.
 */
#include "net/rigctl/rig_info.hpp"

#include <array>
#include <cstdio>

#include "net/rigctl/mode_names.hpp"
#include "net/rigctl/vfo_names.hpp"

namespace ondalink::rigctl {
namespace {

struct VfoState {
  std::uint64_t hz;
  RigMode mode;
  std::uint8_t filter;
};

// The snapshot is stored by selection, not by letter: with B selected, VFO A's values come from
// the other_ members.
VfoState state_of(const RigSnapshot& rig, std::uint8_t vfo) {
  if (vfo == rig.vfo) return {rig.frequency_hz, {rig.mode, rig.data}, rig.filter};
  return {rig.other_vfo_hz, {rig.other_mode, rig.other_data}, rig.other_filter};
}

// The IC-7300 receives on the selected VFO and, in split, transmits on the other.
bool transmits_on(const RigSnapshot& rig, std::uint8_t vfo) { return (vfo == rig.vfo) != rig.split; }

// CRC-32 (IEEE 802.3, reflected), as Hamlib stamps its rig information.
std::uint32_t crc32(const std::string& text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : text) {
    // The cast stops a negative char from sign-extending into the upper bits of the checksum.
    crc ^= static_cast<std::uint8_t>(c);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when that bit is set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string vfo_line(const RigSnapshot& rig, std::uint8_t vfo) {
  const VfoState state = state_of(rig, vfo);
  char text[160];
  const int length = std::snprintf(text, sizeof text, "VFO=%s Freq=%llu Mode=%s Width=%d RX=%d TX=%d\n",
                                   std::string(vfo_name(vfo)).c_str(), static_cast<unsigned long long>(state.hz),
                                   std::string(mode_name(state.mode)).c_str(),
                                   filter_width(state.mode.mode, state.filter), vfo == rig.vfo ? 1 : 0,
                                   transmits_on(rig, vfo) ? 1 : 0);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return "\n";
  return {text, static_cast<std::size_t>(length)};
}

}  // namespace

std::vector<Field> vfo_info(const RigSnapshot& rig, std::uint8_t vfo) {
  const VfoState state = state_of(rig, vfo);
  return {{"Freq", std::to_string(state.hz)},
          {"Mode", std::string(mode_name(state.mode))},
          {"Width", std::to_string(filter_width(state.mode.mode, state.filter))},
          {"Split", rig.split ? "1" : "0"},
          {"SatMode", "0"}};
}

std::string rig_info_text(const RigSnapshot& rig) {
  std::string text = vfo_line(rig, 0) + vfo_line(rig, 1);
  text += rig.split ? "Split=1 SatMode=0\n" : "Split=0 SatMode=0\n";
  text += "Rig=IC-7300\nApp=Ondalink\nVersion=20210506 1.0.0\n";
  char crc[32];
  // The checksum is taken before its own line is appended, so any new line of information must be
  // added above this point.
  std::snprintf(crc, sizeof crc, "CRC=0x%08x\n", crc32(text));
  return text + crc;
}

}  // namespace ondalink::rigctl
