// The virtual radio on real pseudo-terminals, misbehaving the ways a station does.
#include "sim_server.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "comm/civ_codec.hpp"
#include "controller_line.hpp"
#include "support/polling.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink::sim {
namespace {

using namespace std::chrono_literals;
using test_support::ControllerLine;
using test_support::poll_until;
using test_support::to_radio;

const Bytes kReadFrequency = to_radio({0x03});
// The answer at power-on: 14.074 MHz.
const Bytes kFrequencyAnswer = {0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x00, 0x40, 0x07, 0x14, 0x00, 0xFD};

std::unique_ptr<SimServer> start_radio(const SimServer::Options& options = {}) {
  std::string error;
  auto sim = SimServer::start(options, error);
  EXPECT_TRUE(sim) << error;
  return sim;
}

// Waits until the radio has taken in `count` frames: its replies to them are on the line by then.
bool received(const SimServer& sim, std::size_t count) {
  return poll_until(3s, [&] { return sim.received().size() >= count; });
}

TEST(PseudoTerminal, TheSpeedTheControllerSetsIsSeenFromTheRadiosEnd) {
  std::string error;
  auto terminal = PseudoTerminal::open(error);
  ASSERT_TRUE(terminal) << error;
  for (const unsigned baud : {4800u, 9600u, 19200u, 38400u, 57600u, 115200u}) {
    ControllerLine line(terminal->device_path(), baud);
    EXPECT_EQ(terminal->line_speed(), baud);
  }
}

struct SpeedCase {
  unsigned radio;
  unsigned controller;
  bool answers;
};

// At a wrong speed every request gets noise back, and no frame can be made of it,
// however many requests the controller tries.
TEST(SimServer, AnswersOnlyAtItsOwnSpeed) {
  const SpeedCase cases[] = {
      {19200, 19200, true}, {19200, 9600, false}, {19200, 115200, false}, {115200, 4800, false}, {0, 4800, true},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.radio) + " Bd radio, " + std::to_string(c.controller) + " Bd controller");
    SimServer::Options options;
    options.baud = c.radio;
    const auto sim = start_radio(options);
    ASSERT_TRUE(sim);
    ControllerLine line(sim->device_path(), c.controller);
    if (c.answers) {
      line.send(kReadFrequency);
      const auto frames = line.frames(1);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0], kFrequencyAnswer);
      EXPECT_EQ(civ::parse_frame(frames[0], false), RadioEvent(evt::Frequency{14'074'000}));
      continue;
    }
    constexpr std::size_t kTries = 200;
    for (std::size_t i = 0; i < kTries; ++i) line.send(i % 2 ? kReadFrequency : to_radio({0x05, 0, 0, 0x10, 0x07, 0}));
    ASSERT_TRUE(received(*sim, kTries));
    const auto reading = line.read_for(300ms);
    EXPECT_GE(reading.bytes.size(), 3 * kTries);
    // Nor can it end a frame the controller had half received before.
    civ::FrameAssembler assembler;
    assembler.append(std::span(kFrequencyAnswer).first(6));
    assembler.append(reading.bytes);
    EXPECT_FALSE(assembler.next_frame());
    EXPECT_EQ(sim->radio().vfo(0).frequency, 14'074'000u) << "the radio acted on a garbled request";
  }
}

// As with "CI-V USB Echo Back": the request itself, byte for byte, then the answer.
TEST(SimServer, EchoesEachFrameBeforeItsAnswer) {
  SimServer::Options options;
  options.echo = true;
  const auto sim = start_radio(options);
  ASSERT_TRUE(sim);
  ControllerLine line(sim->device_path(), 115200);
  const Bytes set_frequency = to_radio({0x05, 0x00, 0x00, 0x10, 0x07, 0x00});
  const Bytes set_mode = to_radio({0x06, 0x00, 0x02});
  const Bytes ack = {0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD};
  for (const Bytes& frame : {kReadFrequency, set_frequency, set_mode}) line.send(frame);
  EXPECT_EQ(line.frames(6), (std::vector<Bytes>{kReadFrequency, kFrequencyAnswer, set_frequency, ack, set_mode, ack}));
}

// The log tells when the radio transmitted, whatever frame keyed it: here a key
// sent from another controller's address, which the radio takes all the same.
TEST(SimServer, ItsLogTellsWhenTheTransmitterKeysAndUnkeys) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  SimServer::Options options;
  options.log = log;
  {
    const auto sim = start_radio(options);
    ASSERT_TRUE(sim);
    ControllerLine line(sim->device_path(), 115200);
    line.send({0xFE, 0xFE, 0x94, 0x60, 0x1C, 0x00, 0x01, 0xFD});
    line.send(to_radio({0x1C, 0x00, 0x01}));  // already keyed: nothing to tell
    line.send(to_radio({0x1C, 0x00, 0x00}));
    ASSERT_TRUE(received(*sim, 3));
  }
  std::rewind(log);
  std::string transmit_lines;
  char line[256];
  while (std::fgets(line, sizeof line, log)) {
    const std::string text(line);
    if (text.find(" ms transmit ") != std::string::npos) transmit_lines += text.substr(text.find("transmit"));
  }
  std::fclose(log);
  EXPECT_EQ(transmit_lines, "transmit on\ntransmit off\n");
}

TEST(SimServer, ASwitchedOffRadioSaysNothingUntilSwitchedOnAgain) {
  SimServer::Options options;
  options.echo = true;
  const auto sim = start_radio(options);
  ASSERT_TRUE(sim);
  ControllerLine line(sim->device_path(), 115200);
  sim->set_silent(true);
  line.send(kReadFrequency);
  ASSERT_TRUE(received(*sim, 1));
  sim->tune(7'100'000);
  const auto reading = line.read_for(500ms);
  EXPECT_TRUE(reading.bytes.empty());
  EXPECT_FALSE(reading.failed) << "the port must stay there";

  sim->set_silent(false);
  line.send(kReadFrequency);
  const auto frames = line.frames(2);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], kReadFrequency);
  EXPECT_EQ(civ::parse_frame(frames[1], false), RadioEvent(evt::Frequency{7'100'000}));
  EXPECT_EQ(sim->received().size(), 2u);
}

// RF in the USB cable while keyed: for a while nothing gets through either way,
// and the radio, which heard no unkey, stays on the air.
TEST(SimServer, ADeafRadioStaysKeyedAndSaysNothingUntilItHearsAgain) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  SimServer::Options options;
  options.log = log;
  auto sim = start_radio(options);
  ASSERT_TRUE(sim);
  ControllerLine line(sim->device_path(), 115200);
  const Bytes key = to_radio({0x1C, 0x00, 0x01});
  const Bytes unkey = to_radio({0x1C, 0x00, 0x00});
  const Bytes read_transmit = to_radio({0x1C, 0x00});
  const Bytes ack = {0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD};
  line.send(key);
  ASSERT_EQ(line.frames(1), std::vector<Bytes>{ack});

  constexpr auto kDeafness = 300ms;
  const auto deaf_from = std::chrono::steady_clock::now();
  sim->set_deaf_for(kDeafness);
  line.send(unkey);
  line.send(read_transmit);
  sim->tune(7'100'000);  // its report is lost as well, not held back
  ASSERT_TRUE(received(*sim, 3));
  const auto deaf_frames = sim->received();
  ASSERT_LT(deaf_frames.back().when, deaf_from + kDeafness) << "too slow a machine to test within the deaf time";
  EXPECT_TRUE(sim->radio().ptt());
  EXPECT_TRUE(line.read_for(std::chrono::duration_cast<std::chrono::milliseconds>(
                                deaf_from + kDeafness + 50ms - std::chrono::steady_clock::now()))
                  .bytes.empty());
  ASSERT_EQ(deaf_frames.size(), 3u);
  EXPECT_TRUE(deaf_frames[0].heard);
  for (std::size_t i = 1; i < 3; ++i) EXPECT_FALSE(deaf_frames[i].heard) << "frame " << i;
  EXPECT_EQ(deaf_frames[1].frame, unkey);
  EXPECT_EQ(deaf_frames[2].frame, read_transmit);

  line.send(unkey);
  EXPECT_EQ(line.frames(1), std::vector<Bytes>{ack});
  EXPECT_FALSE(sim->radio().ptt());
  const auto all = sim->received();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(all[3].heard);

  sim.reset();
  std::rewind(log);
  std::size_t not_heard_lines = 0;
  char text[256];
  while (std::fgets(text, sizeof text, log)) not_heard_lines += std::string(text).find("(deaf") != std::string::npos;
  std::fclose(log);
  EXPECT_EQ(not_heard_lines, 2u);
}

// The program opens the link's name, as it would a /dev/serial/by-id name.
TEST(SimServer, AReplugDropsTheLineAndTheLinkLeadsToANewDeviceThatAnswers) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  const std::filesystem::path link = scratch->path() / "ic7300";
  SimServer::Options options;
  options.link_path = link.string();
  auto sim = start_radio(options);
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->link_path(), link.string());
  const std::string first_device = sim->device_path();
  EXPECT_EQ(std::filesystem::read_symlink(link), first_device);

  ControllerLine before(link.string(), 115200);
  before.send(kReadFrequency);
  EXPECT_EQ(before.frames(1), std::vector<Bytes>{kFrequencyAnswer});

  std::string error;
  ASSERT_TRUE(sim->replug(error)) << error;
  EXPECT_TRUE(before.read_for(3s).failed);
  // The old line is still held open here, so its device cannot have been given out again.
  EXPECT_NE(sim->device_path(), first_device);
  EXPECT_EQ(std::filesystem::read_symlink(link), sim->device_path());

  ControllerLine after(link.string(), 115200);
  after.send(kReadFrequency);
  EXPECT_EQ(after.frames(1), std::vector<Bytes>{kFrequencyAnswer});

  sim.reset();
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "a link to a device that is gone was left";
}

// With transceive off the radio changes but keeps quiet until asked.
TEST(SimServer, FrontPanelChangesAreReportedOnlyWithTransceiveOn) {
  for (const bool transceive : {true, false}) {
    SCOPED_TRACE(transceive ? "transceive on" : "transceive off");
    const auto sim = start_radio();
    ASSERT_TRUE(sim);
    ControllerLine line(sim->device_path(), 115200);
    sim->set_transceive(transceive);
    sim->tune(7'100'000);
    sim->change_mode(Mode::Lsb, 2);
    if (transceive) {
      const auto frames = line.frames(2);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(civ::parse_frame(frames[0], false), RadioEvent(evt::Frequency{7'100'000}));
      EXPECT_EQ(civ::parse_frame(frames[1], false), RadioEvent((evt::ModeFilter{false, Mode::Lsb, 2})));
    } else {
      EXPECT_TRUE(line.read_for(500ms).bytes.empty());
    }
    line.send(kReadFrequency);
    const auto answer = line.frames(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(civ::parse_frame(answer[0], false), RadioEvent(evt::Frequency{7'100'000}));
  }
}

}  // namespace
}  // namespace ondalink::sim
