#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondalink::rigctl {

enum class VfoChoice : std::uint8_t { A, B, Current };

// "VFOA" and "Main" name VFO A, "VFOB" and "Sub" VFO B (the IC-7300 has no sub receiver),
// "currVFO" and "VFO" whichever is selected.
std::optional<VfoChoice> parse_vfo_name(std::string_view name);
// "VFOA" for 0, "VFOB" otherwise.
std::string_view vfo_name(std::uint8_t vfo);

}  // namespace ondalink::rigctl
