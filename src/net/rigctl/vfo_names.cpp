/*
 * Maps protocol VFO names to a choice and VFO numbers back to names. Matching is exact and
 * case-sensitive; unknown names give nullopt.
 */
#include "net/rigctl/vfo_names.hpp"

namespace ondalink::rigctl {

std::optional<VfoChoice> parse_vfo_name(std::string_view name) {
  if (name == "VFOA" || name == "Main") return VfoChoice::A;
  if (name == "VFOB" || name == "Sub") return VfoChoice::B;
  if (name == "currVFO" || name == "VFO") return VfoChoice::Current;
  return std::nullopt;
}

std::string_view vfo_name(std::uint8_t vfo) { return vfo == 0 ? "VFOA" : "VFOB"; }

}  // namespace ondalink::rigctl
