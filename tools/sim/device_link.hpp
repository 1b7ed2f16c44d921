#pragma once

#include <string>

namespace ondalink::sim {

// Points the symbolic link `link` at `target` in one step, as udev's stable names
// for a USB serial adapter do: whoever opens `link` meanwhile finds either the
// old device or the new one, never no link. False with `error` set on failure.
bool point_link(const std::string& link, const std::string& target, std::string& error);

// Removes `link` if it is still a symbolic link to `target`, and leaves it alone
// when something else has been put there since.
void remove_link_to(const std::string& link, const std::string& target);

}  // namespace ondalink::sim
