/*
 * Splits the question in two: probe_serial_access asks the system and fills SerialAccessFacts, and
 * serial_permission_notice turns those facts into a text without any system call. The rules for
 * warning can thus be followed from the facts alone. The group helpers between them translate
 * numbers and names through the system's group database.
 */
#include "main/serial_permission.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace ondalink {

namespace {

constexpr std::string_view kSerialGroup = "dialout";

bool is_usb_serial_name(const std::string& name) { return name.starts_with("ttyUSB") || name.starts_with("ttyACM"); }

// Calls a getgr*_r lookup with a buffer grown until the entry fits.
template <class Lookup>
std::optional<group> find_group(Lookup lookup, std::vector<char>& buffer) {
  // Tries 1 KiB, then doubles up to 1 MiB; ERANGE means the entry did not fit, and other errors
  // end the search.
  for (buffer.resize(1024); buffer.size() <= (1u << 20); buffer.resize(buffer.size() * 2)) {
    group entry{};
    group* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) continue;
    if (error != 0 || found == nullptr) return std::nullopt;
    // The entry's pointers lead into the caller's buffer, which must outlive it and stay
    // unchanged.
    return entry;
  }
  return std::nullopt;
}

std::string group_name(gid_t gid) {
  std::vector<char> buffer;
  const auto entry = find_group(
      [gid](group* out, char* data, std::size_t size, group** found) { return ::getgrgid_r(gid, out, data, size, found); },
      buffer);
  // A group without an entry is shown by its number.
  return entry ? std::string(entry->gr_name) : std::to_string(gid);
}

std::optional<gid_t> group_id(std::string_view name) {
  const std::string owned(name);
  std::vector<char> buffer;
  const auto entry = find_group(
      [&owned](group* out, char* data, std::size_t size, group** found) {
        return ::getgrnam_r(owned.c_str(), out, data, size, found);
      },
      buffer);
  if (!entry) return std::nullopt;
  return entry->gr_gid;
}

bool process_has_group(gid_t gid) {
  // getgroups may leave out the effective group, so it is compared apart.
  if (::getegid() == gid) return true;
  // A size of 0 asks for the count without writing anything.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int filled = ::getgroups(count, groups.data());
  if (filled < 0) return false;
  // The second call may fill fewer places than the first announced; the rest would read as group
  // 0.
  groups.resize(static_cast<std::size_t>(filled));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

std::string fix_text(const std::string& group) {
  return "Ports série : groupe " + group + " manquant (sudo usermod -aG " + group + " $USER, puis rouvrir la session)";
}

}  // namespace

SerialAccessFacts probe_serial_access(const std::filesystem::path& device_directory) {
  SerialAccessFacts facts;
  facts.privileged = ::geteuid() == 0;
  std::error_code error;
  // A directory that cannot be opened gives no iterations, hence no devices.
  for (const auto& entry : std::filesystem::directory_iterator(device_directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!is_usb_serial_name(name)) continue;
    struct stat status {};
    // A device unplugged since the listing fails here and is skipped.
    if (::stat(entry.path().c_str(), &status) != 0) continue;
    // Both group bits must be set: mode 0660 passes, 0640 does not.
    facts.devices.push_back({entry.path().string(), group_name(status.st_gid),
                             (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP),
                             ::access(entry.path().c_str(), R_OK | W_OK) == 0});
  }
  // Directory order is unspecified; sorting makes the device chosen for the notice the same each
  // time.
  std::sort(facts.devices.begin(), facts.devices.end(),
            [](const SerialDeviceAccess& a, const SerialDeviceAccess& b) { return a.name < b.name; });
  if (const auto dialout = group_id(kSerialGroup)) facts.has_dialout_group = process_has_group(*dialout);
  return facts;
}

std::string serial_permission_notice(const SerialAccessFacts& facts) {
  if (facts.privileged) return {};
  if (facts.devices.empty()) {
    // An unset optional does not equal false, so a system without the group stays silent.
    if (facts.has_dialout_group == false) return fix_text(std::string(kSerialGroup));
    return {};
  }
  const bool any_usable = std::any_of(facts.devices.begin(), facts.devices.end(),
                                      [](const SerialDeviceAccess& device) { return device.usable; });
  // One usable port is enough to silence the warning, even if others are closed.
  if (any_usable) return {};
  // With ttyUSB0 at mode 0600 and ttyUSB1 at 0660, neither usable, the text names the group of
  // ttyUSB1.
  const auto reachable = std::find_if(facts.devices.begin(), facts.devices.end(),
                                      [](const SerialDeviceAccess& device) { return device.group_may_use; });
  if (reachable == facts.devices.end()) return {};
  return fix_text(reachable->group);
}

}  // namespace ondalink
