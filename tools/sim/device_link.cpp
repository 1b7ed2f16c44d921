/*
 * Keeps a symbolic link on the current device: the new link is built under a temporary name and
 * renamed over the old one, and removal first checks where the link points.
 */
#include "device_link.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace ondalink::sim {

bool point_link(const std::string& link, const std::string& target, std::string& error) {
  // Beside the link, so that the rename stays within one file system.
  const std::string fresh = link + ".new-" + std::to_string(::getpid());
  ::unlink(fresh.c_str());
  if (::symlink(target.c_str(), fresh.c_str()) != 0) {
    error = fresh + ": " + std::strerror(errno);
    return false;
  }
  if (std::rename(fresh.c_str(), link.c_str()) != 0) {
    // The message is built before the unlink below, which could overwrite errno.
    error = link + ": " + std::strerror(errno);
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

void remove_link_to(const std::string& link, const std::string& target) {
  char pointed[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), pointed, sizeof pointed);
  // readlink adds no terminating zero, so the string takes its length from n.
  if (n < 0 || std::string(pointed, static_cast<std::size_t>(n)) != target) return;
  ::unlink(link.c_str());
}

}  // namespace ondalink::sim
