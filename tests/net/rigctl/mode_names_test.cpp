/*
 * Checks how a passband in hertz becomes a filter number from 1 (widest) to 3, and how rigctl mode
 * names turn into modes and back.
 */
#include "net/rigctl/mode_names.hpp"

#include <gtest/gtest.h>

namespace ondalink::rigctl {
namespace {

TEST(ModeNames, PassbandPicksTheNearestFilterOfTheMode) {
  struct Case {
    Mode mode;
    long long passband_hz;
    std::uint8_t filter;
  };
  // The nearest width wins on either side: LSB 2600 is 200 Hz from filter 2 and 400 Hz from filter
  // 1, so 2 is expected.
  const Case cases[] = {
      {Mode::Usb, 3000, 1}, {Mode::Usb, 2400, 2}, {Mode::Usb, 1800, 3}, {Mode::Lsb, 2600, 2},
      {Mode::Usb, 2700, 1},  // halfway: the wider
      {Mode::Usb, 100, 3},  {Mode::Usb, 50'000, 1}, {Mode::Cw, 1200, 1}, {Mode::Cw, 500, 2},
      {Mode::Cw, 250, 3},   {Mode::Cw, 300, 3},     {Mode::Am, 9000, 1}, {Mode::Am, 6000, 2},
      {Mode::Am, 3000, 3},  {Mode::Fm, 15000, 1},   {Mode::Fm, 10000, 2}, {Mode::Fm, 7000, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearest_filter(c.mode, c.passband_hz), c.filter) << mode_text(c.mode) << " " << c.passband_hz;
  }
}

TEST(ModeNames, NamesBothWays) {
  for (const char* name : {"USB", "LSB", "CW", "AM", "FM", "PKTUSB", "PKTLSB", "PKTFM", "PKTAM"}) {
    const auto mode = parse_mode_name(name);
    ASSERT_TRUE(mode) << name;
    EXPECT_EQ(mode_name(*mode), name);
  }
  EXPECT_EQ(mode_name(*parse_mode_name("FM-D")), "PKTFM");
  EXPECT_EQ(mode_name(*parse_mode_name("AM-D")), "PKTAM");
  // CW has no data name, so its data flag is dropped here and PKTCW is refused below.
  EXPECT_EQ(mode_name({Mode::Cw, true}), "CW");
  for (const char* name : {"usb", "RTTY", "CWR", "WFM", "", "PKTCW"}) EXPECT_FALSE(parse_mode_name(name)) << name;
}

}  // namespace
}  // namespace ondalink::rigctl
