#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/rigctl/answer_format.hpp"
#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

// \get_vfo_info: frequency, mode, passband, split and satellite mode of VFO A (0) or B (1).
std::vector<Field> vfo_info(const RigSnapshot& rig, std::uint8_t vfo);

// \get_rig_info as Hamlib 4.5 writes it: one line per VFO ("VFO=VFOA Freq=14074000
// Mode=USB Width=2400 RX=1 TX=1"), the split, the rig and a CRC-32 of all that, each
// line ending with a newline.
std::string rig_info_text(const RigSnapshot& rig);

}  // namespace ondalink::rigctl
