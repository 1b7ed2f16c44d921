#pragma once

#include <string>

namespace ondalink::rigctl {

// \dump_caps: the part of Hamlib's capability listing that describes what this server
// serves, in the layout rigctl prints it ("Model name:\tIC-7300", "Get level: AF(0..0/0) ...").
std::string dump_caps_text();

}  // namespace ondalink::rigctl
