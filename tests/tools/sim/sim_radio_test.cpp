#include "sim_radio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "band_noise.hpp"

namespace ondalink::sim {
namespace {

using B = std::vector<std::uint8_t>;

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char cell[4];
  for (const auto b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    out += cell;
  }
  return out;
}

// Sends FE FE 94 E0 <body> FD and gives back what lies between the addresses and
// FD of the one answer; empty when the radio says more or less than one frame.
B ask(SimRadio& radio, const B& body, std::uint64_t elapsed_ms = 0) {
  B frame{0xFE, 0xFE, 0x94, 0xE0};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.push_back(0xFD);
  const auto answers = radio.answer(frame, elapsed_ms);
  if (answers.size() != 1 || answers[0].size() < 5) return {};
  const B& a = answers[0];
  EXPECT_EQ(B(a.begin(), a.begin() + 4), (B{0xFE, 0xFE, 0xE0, 0x94})) << hex(a);
  return B(a.begin() + 4, a.end() - 1);
}

// The share of readings, 10 ms apart over a minute, that differ from the one before.
double share_that_moved(const SimRadio& radio) {
  int moved = 0, readings = 0;
  std::uint8_t last = radio.meter(0x02, 0);
  for (std::uint64_t ms = 10; ms <= 60'000; ms += 10, ++readings) {
    const std::uint8_t now = radio.meter(0x02, ms);
    moved += now != last;
    last = now;
  }
  return static_cast<double>(moved) / readings;
}

TEST(SimRadio, BandNoiseMovesTheSMeterAtMostReadingsWhereTheCalmBandDoesNot) {
  SimRadio calm;
  EXPECT_LT(share_that_moved(calm), 0.25);
  SimRadio busy;
  busy.set_band_noise(true);
  EXPECT_GT(share_that_moved(busy), 0.8);
}

TEST(SimRadio, BandNoiseSitsBetweenS5AndS9WithStationsOverS9NowAndThen) {
  std::vector<std::uint8_t> readings;
  for (std::uint64_t ms = 0; ms < 120'000; ms += 7) readings.push_back(busy_band_s_meter(ms));
  const auto over_s9 = std::count_if(readings.begin(), readings.end(), [](auto r) { return r > kSMeterS9; });
  EXPECT_GE(*std::min_element(readings.begin(), readings.end()), kSMeterS5);
  EXPECT_GT(*std::max_element(readings.begin(), readings.end()), kSMeterS9 + 20);  // S9+10 dB and more
  EXPECT_GT(over_s9, 0.05 * static_cast<double>(readings.size()));
  EXPECT_LT(over_s9, 0.4 * static_cast<double>(readings.size()));
  EXPECT_EQ(busy_band_s_meter(12'345), busy_band_s_meter(12'345));
}

// What flrig's IC-7300 driver asks while it shows the radio, answered in the radio's formats.
TEST(SimRadio, AnswersWhatAnotherControllerAsks) {
  SimRadio radio;  // VFO A on 14.074 MHz USB filter 1, VFO B the same
  struct Case {
    B request;
    B answer;
  };
  const Case cases[] = {
      {{0x19, 0x00}, {0x19, 0x00, 0x94}},
      {{0x25, 0x00}, {0x25, 0x00, 0x00, 0x40, 0x07, 0x14, 0x00}},
      {{0x26, 0x01}, {0x26, 0x01, 0x01, 0x00, 0x01}},
      {{0x1A, 0x03}, {0x1A, 0x03, 0x34}},
      {{0x14, 0x07}, {0x14, 0x07, 0x01, 0x28}},
      {{0x15, 0x15}, {0x15, 0x15, 0x02, 0x08}},
      {{0x16, 0x12}, {0x16, 0x12, 0x02}},
      {{0x16, 0x40}, {0x16, 0x40, 0x00}},
      {{0x25, 0x02}, {0xFA}},
      {{0x14, 0x04}, {0xFA}},
      {{0x16, 0x99}, {0xFA}},
      {{0x1A, 0x05, 0x00, 0x58}, {0x1A, 0x05, 0x00, 0x58, 0x01, 0x28}},
      {{0x1A, 0x05, 0x00, 0x95, 0x17, 0x35}, {0xFB}},
      {{0x1A, 0x05, 0x00, 0x95}, {0x1A, 0x05, 0x00, 0x95, 0x17, 0x35}},
      {{0x1A, 0x05, 0x00, 0x95, 0x17}, {0xFA}},
      {{0x1A, 0x05, 0x00, 0x59}, {0xFA}},
      {{0x21, 0x00}, {0xFA}},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(radio, c.request), c.answer) << hex(c.request);
}

TEST(SimRadio, WritesToTheOtherVfoLeaveTheSelectedOneAlone) {
  SimRadio radio;
  EXPECT_EQ(ask(radio, {0x25, 0x01, 0x00, 0x00, 0x10, 0x07, 0x00}), B{0xFB});  // 7.100 MHz
  EXPECT_EQ(ask(radio, {0x26, 0x01, 0x00, 0x01, 0x02}), B{0xFB});              // LSB, data, filter 2
  EXPECT_EQ(ask(radio, {0x26, 0x00, 0x04, 0x00, 0x01}), B{0xFA});              // RTTY is not a mode of ours
  EXPECT_EQ(ask(radio, {0x26, 0x00, 0x01, 0x00, 0x04}), B{0xFA});              // nor is filter 4
  EXPECT_EQ(radio.vfo(1).frequency, 7'100'000u);
  EXPECT_EQ(radio.vfo(1).mode, Mode::Lsb);
  EXPECT_TRUE(radio.vfo(1).data);
  EXPECT_EQ(radio.vfo(1).filter, 2);
  EXPECT_EQ(ask(radio, {0x03}), (B{0x03, 0x00, 0x40, 0x07, 0x14, 0x00}));
  EXPECT_EQ(ask(radio, {0x04}), (B{0x04, 0x01, 0x01}));

  // Once B is selected, 00 names it.
  EXPECT_EQ(ask(radio, {0x07, 0x01}), B{0xFB});
  EXPECT_EQ(ask(radio, {0x25, 0x00}), (B{0x25, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00}));
  EXPECT_EQ(ask(radio, {0x26, 0x01}), (B{0x26, 0x01, 0x01, 0x00, 0x01}));
}

}  // namespace
}  // namespace ondalink::sim
