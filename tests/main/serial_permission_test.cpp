/*
 * Checks the advice about serial port permissions in two halves. The first feeds hand-built facts
 * to serial_permission_notice and compares the text, where an empty string means no advice. The
 * second lets probe_serial_access gather facts from a scratch directory standing in for /dev, then
 * passes them to the same notice function.
 */
#include "main/serial_permission.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_directory.hpp"

namespace ondalink {
namespace {

const std::string kDialoutFix =
    "Ports série : groupe dialout manquant (sudo usermod -aG dialout $USER, puis rouvrir la session)";

// The two flags differ: group_may_use says what the device grants its group, usable says whether
// this process can use it now.
SerialDeviceAccess device(std::string name, std::string group, bool group_may_use, bool usable) {
  return {std::move(name), std::move(group), group_may_use, usable};
}

TEST(SerialPermission, WarnsOnlyWhenJoiningTheDevicesGroupWouldHelp) {
  struct Case {
    const char* situation;
    SerialAccessFacts facts;
    std::string notice;
  };
  // The group has access but this process does not, the one combination where joining the group
  // helps.
  const SerialDeviceAccess blocked = device("/dev/ttyUSB0", "dialout", true, false);
  // The facts are root or not, the devices, and membership of dialout, with nullopt when no such
  // group exists. One usable device or root silences the notice. Otherwise the first device whose
  // group has access names the group, so a root-only ttyACM0 is passed over for ttyUSB0.
  // Membership of dialout decides only when nothing is plugged in.
  const std::vector<Case> cases = {
      {"radio plugged in, not in its group", {false, {blocked}, false}, kDialoutFix},
      {"radio plugged in, in its group", {false, {device("/dev/ttyUSB0", "dialout", true, true)}, true}, ""},
      {"root", {true, {blocked}, false}, ""},
      {"a system that gives the devices to uucp",
       {false, {device("/dev/ttyACM0", "uucp", true, false)}, std::nullopt},
       "Ports série : groupe uucp manquant (sudo usermod -aG uucp $USER, puis rouvrir la session)"},
      {"one device of two usable", {false, {device("/dev/ttyACM0", "plugdev", true, false),
                                            device("/dev/ttyUSB0", "dialout", true, true)}, false}, ""},
      {"the group may not use it either", {false, {device("/dev/ttyUSB0", "root", false, false)}, false}, ""},
      {"first device's group cannot help, second's can",
       {false, {device("/dev/ttyACM0", "root", false, false), blocked}, false}, kDialoutFix},
      {"nothing plugged in, not in dialout", {false, {}, false}, kDialoutFix},
      {"nothing plugged in, in dialout", {false, {}, true}, ""},
      {"nothing plugged in, no dialout group", {false, {}, std::nullopt}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(serial_permission_notice(c.facts), c.notice) << c.situation;
}

TEST(SerialPermission, ProbeSeesTheUsbSerialDevicesWithTheirGroupAndAccess) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  const auto make = [&](const char* name, mode_t mode) {
    const std::filesystem::path path = scratch->path() / name;
    std::ofstream(path) << "";
    // The mode is set after creation because the umask could remove group bits from a mode given
    // at creation.
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  };
  make("ttyUSB0", 0660);
  make("ttyACM1", 0600);
  make("ttyS0", 0660);  // the machine's own serial ports are not the radio's
  make("console", 0600);

  const SerialAccessFacts facts = probe_serial_access(scratch->path());

  const group* own = ::getgrgid(::getegid());
  // A group id without a name, common in containers, is expected as its number.
  const std::string own_group = own ? own->gr_name : std::to_string(::getegid());
  ASSERT_EQ(facts.devices.size(), 2u);
  // ttyACM1 was created second but comes first, so the devices are ordered by name and not by
  // creation.
  EXPECT_EQ(facts.devices[0].name, (scratch->path() / "ttyACM1").string());
  EXPECT_EQ(facts.devices[0].group, own_group);
  EXPECT_FALSE(facts.devices[0].group_may_use);
  EXPECT_TRUE(facts.devices[0].usable);  // its owner
  EXPECT_EQ(facts.devices[1].name, (scratch->path() / "ttyUSB0").string());
  EXPECT_TRUE(facts.devices[1].group_may_use);
  EXPECT_EQ(facts.privileged, ::geteuid() == 0);
  // Both files are usable by their owner, so no advice is due whichever user runs the test.
  EXPECT_EQ(serial_permission_notice(facts), "");
}

TEST(SerialPermission, ProbeOfAMissingDirectoryFindsNoDevice) {
  EXPECT_TRUE(probe_serial_access("/nonexistent/dev").devices.empty());
}

}  // namespace
}  // namespace ondalink
