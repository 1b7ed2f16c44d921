/*
 * Runs an App against a simulated radio behind a serial device path and checks both the frames the
 * radio receives and the state App keeps. Connecting sends the believed state as a fixed sequence
 * of commands that ends with the tuner, so tests wait for that frame before they read anything
 * else. Replies and a lost line travel the other way and reach the state when begin_frame() runs,
 * which is why those tests call it inside a polling loop. The AppPorts tests open no link: they
 * feed App prepared port lists and look at the name it picks.
 */
#include <gtest/gtest.h>

#include "comm/civ_codec.hpp"
#include "app/app.hpp"
#include "sim_server.hpp"
#include "app_fixture.hpp"
#include "support/polling.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using test_support::PortList;

class AppConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sim = sim::SimServer::start({}, error);
    ASSERT_TRUE(sim) << error;
    // App is built before SetUp runs, so the port it picked by default is replaced here, ahead of
    // any connect().
    test_support::radio_of(app).port_name = sim->device_path();
  }

  // The frames the radio received that are not polls.
  std::vector<Bytes> commands_received() const {
    // Each received frame is compared with the frames of the civ::kPollCount polls and kept, in
    // arrival order, only if it equals none of them. Polls arrive at moments a test cannot
    // predict, so an exact comparison of the sequence would fail with them left in.
    std::vector<Bytes> out;
    for (const auto& r : sim->received()) {
      bool poll = false;
      for (std::size_t i = 0; i < civ::kPollCount; ++i) {
        const auto frame = civ::poll_frame(static_cast<civ::Poll>(i));
        poll = poll || Bytes(frame.begin(), frame.end()) == r.frame;
      }
      if (!poll) out.push_back(r.frame);
    }
    return out;
  }

  bool radio_received(const RadioCommand& command) {
    // The result is dereferenced unchecked, so pass only commands that encode to a frame.
    const Bytes frame = *civ::command_frame(command, 1);
    // Frames are written by a worker, so the list is read again until the frame shows up or 3 s
    // have passed. A frame that arrived before the call counts too.
    return test_support::poll_until(3s, [&] {
      const auto all = commands_received();
      return std::find(all.begin(), all.end(), frame) != all.end();
    });
  }

  // Declaration order matters: clock and app are initialised from environment, so it must come
  // first. Destruction runs backwards, so app goes while the simulated radio and the environment
  // still exist.
  test_support::AppEnvironment environment;
  std::shared_ptr<test_support::ManualClock> clock = environment.clock;
  std::unique_ptr<sim::SimServer> sim;
  App app{environment.services()};
};

TEST_F(AppConnect, PushesTheWholeStateVfoFirstInReceiveAndUnkeysOnDisconnect) {
  RadioState& r = test_support::radio_of(app);
  r.active_vfo = 1;
  // VFO 1 is active, so the live value and its stored _b copy are set alike, as they would be
  // after normal use.
  r.frequency = r.frequency_b = 7'100'000;
  r.mode = r.mode_b = Mode::Lsb;
  r.filter = r.filter_b = 2;
  r.split_active = true;
  r.preamp = 1;
  r.attenuator = true;
  r.ptt_active = true;  // believed before the connection: it must not key the radio
  app.show_window(ToolWindow::Com);

  app.connect();
  ASSERT_TRUE(r.connected);
  EXPECT_FALSE(r.ptt_active);
  EXPECT_FALSE(app.window_open(ToolWindow::Com));
  // The tuner command closes the sequence, so once it has arrived all the commands before it are
  // in the list and the snapshot below is complete.
  ASSERT_TRUE(radio_received(cmd::SetTuner{false}));

  std::vector<Bytes> expected;
  // Order counts as much as content. SelectVfo leads because the frequency and mode after it must
  // land on VFO 1, which the simulator confirms below. The levels are not set by this test: they
  // are what App already holds, such as 60 for AfGain.
  const RadioCommand sequence[] = {
      cmd::SelectVfo{true},     cmd::SetFrequency{7'100'000}, cmd::SetMode{Mode::Lsb, 2},
      cmd::SetDataMode{false},  cmd::SetSplit{true},
      cmd::SetLevel{Level::AfGain, 60},        cmd::SetLevel{Level::RfGain, 255},
      cmd::SetLevel{Level::Squelch, 0},        cmd::SetLevel{Level::MicGain, 128},
      cmd::SetLevel{Level::CompLevel, 128},    cmd::SetLevel{Level::MonitorLevel, 128},
      cmd::SetLevel{Level::RfPower, 255},      cmd::SetLevel{Level::UsbRxLevel, 128},
      cmd::SetLevel{Level::UsbTxLevel, 128},   cmd::SetLevel{Level::NoiseReductionLevel, 128},
      cmd::SetLevel{Level::NoiseBlankerLevel, 128}, cmd::SetLevel{Level::KeyerSpeed, 85},
      cmd::SetSwitch{Switch::NoiseReduction, false}, cmd::SetSwitch{Switch::NoiseBlanker, false},
      cmd::SetSwitch{Switch::AutoNotch, false},
      cmd::SetPreamp{1},                       cmd::SetAttenuator{true},
      cmd::SetAgc{2},                          cmd::SetTuner{false},
  };
  for (const auto& command : sequence) expected.push_back(*civ::command_frame(command, 2));
  const Bytes unkey = *civ::command_frame(cmd::SetPtt{false}, 1);
  const Bytes key = *civ::command_frame(cmd::SetPtt{true}, 1);
  auto received = commands_received();
  // The closing unkey jumps ahead of whatever the worker has not written yet.
  EXPECT_EQ(std::count(received.begin(), received.end(), unkey), 1);
  EXPECT_EQ(std::count(received.begin(), received.end(), key), 0);
  // Its place in the sequence is not fixed, so it is counted first and then taken out; what
  // remains must match the expected list exactly.
  std::erase(received, unkey);
  EXPECT_EQ(received, expected);
  EXPECT_EQ(sim->radio().active_vfo(), 1);
  EXPECT_EQ(sim->radio().vfo(1).frequency, 7'100'000u);
  EXPECT_FALSE(sim->radio().ptt());

  // Now the radio is keyed for real, so the disconnect has something to undo: the unkey must still
  // reach the radio although the link is closing.
  app.toggle_ptt();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return sim->radio().ptt(); }));
  app.disconnect();
  EXPECT_FALSE(r.connected);
  EXPECT_FALSE(r.ptt_active) << "the next connection must not key the transmitter";
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return !sim->radio().ptt(); }));
}

TEST_F(AppConnect, ConnectingTwiceKeepsTheFirstLink) {
  app.connect();
  // Let the first sequence finish, so the second connect() meets a link that is fully up.
  ASSERT_TRUE(radio_received(cmd::SetTuner{false}));
  const RadioLink* first = app.link();
  ASSERT_NE(first, nullptr);
  app.connect();
  EXPECT_EQ(app.link(), first);
  EXPECT_TRUE(app.radio().connected);
}

TEST_F(AppConnect, AFailedOpenSaysWhyAndASecondAttemptStartsAfresh) {
  test_support::radio_of(app).port_name = "/dev/ondalink-no-such-port";
  ::testing::internal::CaptureStderr();
  app.connect();
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  // Checked without polling: the outcome of the open is already known when connect() returns. The
  // same text goes to the status and, with a newline, to stderr.
  EXPECT_FALSE(app.radio().connected);
  EXPECT_EQ(app.status_text(), "Erreur d'ouverture: No such file or directory");
  EXPECT_EQ(stderr_text, "Erreur d'ouverture: No such file or directory\n");
  app.send(cmd::SetLevel{Level::AfGain, 1});  // nobody listens; must not block

  test_support::radio_of(app).port_name = sim->device_path();
  app.connect();
  EXPECT_TRUE(app.radio().connected);
  EXPECT_TRUE(radio_received(cmd::SetTuner{false}));
}

TEST_F(AppConnect, ALostLineDisconnectsAndLeavesItsTextInTheStatus) {
  test_support::radio_of(app).auto_reconnect = false;  // no retry: the loss's own text stays
  app.connect();
  ASSERT_TRUE(app.radio().connected);
  ASSERT_TRUE(radio_received(cmd::SetTuner{false}));
  sim->unplug();
  // The loss is only taken up by begin_frame(), so each attempt runs one; polling the flag alone
  // would time out.
  ASSERT_TRUE(test_support::poll_until(3s, [&] {
    app.begin_frame();
    return !app.radio().connected;
  }));
  // rfind with position 0 tests for a prefix. The system's own reason follows it and is not
  // pinned.
  EXPECT_EQ(app.status_text().rfind("Liaison série perdue : ", 0), 0u) << app.status_text();
  EXPECT_EQ(app.link(), nullptr);
}

TEST_F(AppConnect, RadioRepliesReachTheStateThroughTheFrames) {
  app.connect();
  ASSERT_TRUE(radio_received(cmd::SetTuner{false}));
  // Polled values are held back for 500 ms after a local change, measured on this injected clock.
  // Stepping 1 s past that lets the tuned frequency through.
  clock->advance(1s);
  sim->tune(7'012'300);
  EXPECT_TRUE(test_support::poll_until(3s, [&] {
    app.begin_frame();
    return app.radio().frequency == 7'012'300u && app.radio().s_meter > 0;
  }));
}

// With the defaults a port is known by name alone, with no USB ids or serial.
SerialPortInfo port(std::string name, int vendor = -1, int product = -1, std::string serial = {}) {
  SerialPortInfo info;
  info.name = std::move(name);
  info.usb_vendor = vendor;
  info.usb_product = product;
  info.usb_serial = std::move(serial);
  return info;
}

TEST(AppPorts, TheDefaultPortIsTheRadioElseTheFirstElseCom3) {
  struct Case {
    const char* what;
    PortList ports;
    const char* expected;
  };
  // An empty list and a failed listing both end at COM3. A USB port with other ids does not
  // displace the first port. In the last case two bridges share the ids 0x10C4 and 0xEA60, so only
  // the serial text singles out /dev/ttyUSB1.
  const Case cases[] = {
      {"no ports", std::vector<SerialPortInfo>{}, "COM3"},
      {"listing failed", std::nullopt, "COM3"},
      {"first port", std::vector{port("/dev/ttyS0"), port("/dev/ttyUSB0", 0x0403, 0x6001)}, "/dev/ttyS0"},
      {"the IC-7300's bridge",
       std::vector{port("/dev/ttyS0"), port("/dev/ttyUSB0", 0x10C4, 0xEA60, "0001"),
                   port("/dev/ttyUSB1", 0x10C4, 0xEA60, "IC-7300 12345678")},
       "/dev/ttyUSB1"},
  };
  for (const Case& c : cases) {
    // The default is chosen during construction, so each case needs an App of its own.
    test_support::AppEnvironment environment;
    App app(environment.services(c.ports));
    EXPECT_EQ(app.radio().port_name, c.expected) << c.what;
  }
}

TEST(AppPorts, RefreshKeepsTheListWhenTheSystemCannotBeAsked) {
  PortList next = std::vector{port("/dev/ttyUSB0")};
  test_support::AppEnvironment environment;
  AppServices services = environment.services();
  // The lambda reads next by reference, so assigning to next changes what the following
  // refresh_ports() finds. It must outlive app, hence its place at the top.
  services.list_ports = [&] { return next; };
  App app(std::move(services));
  ASSERT_EQ(app.available_ports().size(), 1u);
  next = std::vector{port("/dev/ttyUSB0"), port("/dev/ttyACM0")};
  app.refresh_ports();
  EXPECT_EQ(app.available_ports().size(), 2u);
  // nullopt means the question failed, unlike an empty list, which would be an answer. The two
  // ports found before must stay.
  next = std::nullopt;
  app.refresh_ports();
  EXPECT_EQ(app.available_ports().size(), 2u);
}

TEST(AppPorts, TheRadioPluggedInLaterBecomesTheDefaultUntilTheOperatorChooses) {
  PortList next = std::vector{port("/dev/ttyS0")};
  test_support::AppEnvironment environment;
  AppServices services = environment.services();
  services.list_ports = [&] { return next; };
  App app(std::move(services));
  EXPECT_EQ(app.radio().port_name, "/dev/ttyS0");

  next = std::vector{port("/dev/ttyS0"), port("/dev/ttyUSB0", 0x10C4, 0xEA60, "IC-7300 03001234")};
  app.refresh_ports();
  EXPECT_EQ(app.radio().port_name, "/dev/ttyUSB0");

  // The radio is still listed during this refresh, so without a remembered choice the name would
  // jump back to /dev/ttyUSB0.
  app.choose_port("/dev/ttyS0");
  app.refresh_ports();
  EXPECT_EQ(app.radio().port_name, "/dev/ttyS0");
}

}  // namespace
}  // namespace ondalink
