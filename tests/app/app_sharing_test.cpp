// Other station programs reach the radio through the program: Hamlib's own network
// client against the application connected to the virtual radio.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "comm/civ_codec.hpp"
#include "radio/morse.hpp"
#include "app/app.hpp"
#include "sim_server.hpp"
#include "support/polling.hpp"
#include "support/rigctl_runner.hpp"
#include "support/unique_fd.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const Bytes kKey = {0xFE, 0xFE, 0x94, 0xE0, 0x1C, 0x00, 0x01, 0xFD};
const Bytes kUnkey = {0xFE, 0xFE, 0x94, 0xE0, 0x1C, 0x00, 0x00, 0xFD};

class AppSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sim = sim::SimServer::start({}, error);
    ASSERT_TRUE(sim) << error;
    test_support::radio_of(app).port_name = sim->device_path();
    test_support::radio_of(app).rigctl_listen = "127.0.0.1:0";
    app.apply_sharing_settings();
    ASSERT_NE(app.sharing().port(), 0) << app.sharing().status();
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(app.sharing().port()); }

  void connect() { connect(app); }
  static void connect(App& app) {
    app.connect();
    ASSERT_TRUE(app.radio().connected) << app.status_text();
    // What clients read is a reading once the radio has been heard.
    ASSERT_TRUE(test_support::poll_until(5s, [&] {
      app.take_messages();
      return app.radio().heard;
    }));
  }

  // The interface thread's part: takes what clients asked for until the radio has received `frame`.
  bool radio_receives(const Bytes& frame, std::size_t occurrences = 1) {
    return test_support::poll_until(5s, [&] {
      app.take_messages();
      std::size_t seen = 0;
      for (const auto& r : sim->received()) seen += r.frame == frame;
      return seen >= occurrences;
    });
  }

  // A line client over a plain socket; the reply to one line.
  static std::string exchange(int socket, const std::string& line) {
    const std::string sent = line + "\n";
    if (::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size())) return "send failed";
    std::string reply;
    char buffer[256];
    while (reply.empty() || reply.back() != '\n') {
      const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
  }

  test_support::UniqueFd open_client() const { return open_client(app.sharing().port()); }
  static test_support::UniqueFd open_client(std::uint16_t port) {
    test_support::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval patience{5, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    return fd;
  }

  test_support::AppEnvironment environment;
  std::unique_ptr<sim::SimServer> sim;
  App app{environment.services()};
};

TEST_F(AppSharing, HamlibsNetworkClientDrivesTheRadioThroughTheWindow) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch);
  const auto rigctl = test_support::RigctlRunner::find(scratch->path());
  if (!rigctl) GTEST_SKIP() << test_support::RigctlRunner::kMissing;
  connect();
  const std::vector<std::string> net = {"-m", "2", "-r", address()};
  const auto run = [&](std::vector<std::string> commands) {
    std::vector<std::string> arguments = net;
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    const auto result = rigctl->run(arguments);
    EXPECT_EQ(result.end, test_support::ProcessEnd::exited(0));
    // rigctl exits 0 whatever its commands did: a refusal only shows on stderr.
    EXPECT_EQ(result.err, "") << commands[0];
    return result.out;
  };

  // Opening the rig reads \dump_state: any fault in it shows on stderr above.
  EXPECT_EQ(run({"f"}), "14074000\n");
  run({"F", "7100000", "M", "USB", "2400", "S", "1", "VFOB", "L", "RFPOWER", "0.5"});
  // The window carries the changes out at its next frame, as the operator's own.
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetFrequency{7'100'000}, 1)));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetMode{Mode::Usb, 2}, 2)));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetLevel{Level::RfPower, 128}, 1)));
  EXPECT_EQ(app.radio().frequency, 7'100'000u);
  EXPECT_EQ(app.radio().filter, 2);
  EXPECT_TRUE(app.radio().split_active);
  EXPECT_EQ(app.radio().level(Level::RfPower), 128);
  EXPECT_EQ(run({"f", "m", "s", "l", "RFPOWER"}), "7100000\nUSB\n2400\n1\nVFOB\n0.501961\n");

  // The split's transmit side on VFO B, the unselected VFO.
  run({"I", "7102000", "X", "PKTUSB", "0"});
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetOtherFrequency{7'102'000}, 1)));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetOtherMode{Mode::Usb, true, 2}, 1)));
  EXPECT_EQ(app.radio().frequency_b, 7'102'000u);
  EXPECT_EQ(app.radio().active_vfo, 0);
  EXPECT_EQ(run({"x"}), "PKTUSB\n2400\n");

  // V addresses VFO B for this client's next commands without selecting it on the radio,
  // which goes on receiving on VFO A; passband 0 is the mode's normal filter, FIL2.
  run({"V", "VFOB", "M", "CW", "0"});
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetOtherMode{Mode::Cw, false, 2}, 1)));
  EXPECT_EQ(app.radio().active_vfo, 0);
  EXPECT_EQ(run({"V", "VFOB", "v", "m"}), "VFOB\nCW\n500\n");
  EXPECT_EQ(run({"v", "m"}), "VFOA\nUSB\n2400\n");
  // -1 keeps the filter in use; a width takes the nearest filter.
  run({"M", "CW", "-1"});
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetMode{Mode::Cw, 2}, 2)));
  EXPECT_EQ(run({"m"}), "CW\n500\n");
  run({"M", "PKTLSB", "3100"});
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetMode{Mode::Lsb, 1}, 1)));
  EXPECT_EQ(run({"m"}), "PKTLSB\n3000\n");

  // Keyed for a second, and read back meanwhile, with the window at work all along.
  sim->clear_received();
  bool shown_keyed = false;
  const auto keyed = rigctl->run({"-m", "2", "-r", address(), "T", "1", "t", "pause", "1", "T", "0", "t"}, [&] {
    app.take_messages();
    shown_keyed = shown_keyed || app.radio().ptt_active;
  });
  EXPECT_EQ(keyed.err, "");
  EXPECT_EQ(keyed.out, "1\n0\n");
  EXPECT_TRUE(shown_keyed) << "shown in the window like any transmission";
  ASSERT_TRUE(radio_receives(kUnkey));
  std::vector<Bytes> ptt_frames;
  for (const auto& r : sim->received()) {
    if (r.frame == kKey || r.frame == kUnkey) ptt_frames.push_back(r.frame);
  }
  EXPECT_EQ(ptt_frames, (std::vector<Bytes>{kKey, kUnkey}));
}

// WSJT-X's "Split Operation: Rig": the transmit side goes to VFO B, the unselected VFO,
// which the window shows and reads back from the radio, VFO A staying selected.
TEST_F(AppSharing, AClientsSplitGoesToTheOtherVfo) {
  connect();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "S 1 VFOB"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "I 14075500"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "X PKTUSB 0"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "i"), "14075500\n");
  EXPECT_EQ(exchange(client.get(), "x"), "PKTUSB\n2400\n");
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetOtherFrequency{14'075'500}, 1)));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::SetOtherMode{Mode::Usb, true, 2}, 1)));
  EXPECT_TRUE(app.radio().split_active);
  EXPECT_EQ(app.radio().active_vfo, 0);
  EXPECT_EQ(app.radio().frequency, 14'074'000u);
  EXPECT_EQ(app.radio().frequency_b, 14'075'500u);
  EXPECT_TRUE(app.radio().is_data_mode_b);
  EXPECT_EQ(app.radio().filter_b, 2);
  const sim::SimRadio radio = sim->radio();
  EXPECT_EQ(radio.active_vfo(), 0);
  EXPECT_EQ(radio.vfo(1).frequency, 14'075'500u);
  EXPECT_TRUE(radio.vfo(1).data);
  EXPECT_EQ(radio.vfo(0).frequency, 14'074'000u);
  // Read back from the radio at its turn in the rotation, the same again.
  sim->clear_received();
  ASSERT_TRUE(radio_receives({0xFE, 0xFE, 0x94, 0xE0, 0x25, 0x01, 0xFD}));
  ASSERT_TRUE(radio_receives({0xFE, 0xFE, 0x94, 0xE0, 0x26, 0x01, 0xFD}));
  for (int frame = 0; frame < 5; ++frame) app.take_messages();
  EXPECT_EQ(app.radio().frequency_b, 14'075'500u);
  EXPECT_EQ(exchange(client.get(), "\\get_vfo_info VFOB"), "14075500\nPKTUSB\n2400\n1\n0\n");
}

// While a client transmits, the link reads the power amplifier's meters and the client
// reads them in Hamlib's units.
TEST_F(AppSharing, HamlibsClientReadsTheTransmitMeters) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch);
  const auto rigctl = test_support::RigctlRunner::find(scratch->path());
  if (!rigctl) GTEST_SKIP() << test_support::RigctlRunner::kMissing;
  connect();
  const auto run = rigctl->run({"-m", "2", "-r", address(), "T", "1", "pause", "1", "l", "VD_METER", "l", "ID_METER",
                                "l", "RFPOWER_METER_WATTS", "l", "RAWSTR", "T", "0"},
                               [&] { app.take_messages(); });
  EXPECT_EQ(run.err, "");
  std::istringstream out(run.out);
  double volts = 0, amperes = 0, watts = 0;
  int raw_strength = -1;
  out >> volts >> amperes >> watts >> raw_strength;
  EXPECT_GT(volts, 12.0) << run.out;  // the supply
  EXPECT_LT(volts, 16.0) << run.out;
  EXPECT_GT(amperes, 0.0) << run.out;
  EXPECT_GT(watts, 0.0) << run.out;
  EXPECT_GE(raw_strength, 0) << run.out;
  ASSERT_TRUE(radio_receives(kUnkey));
}

TEST_F(AppSharing, AClientThatKeyedAndVanishedIsUnkeyedAtOnce) {
  connect();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT 0\n");
  ASSERT_TRUE(radio_receives(kKey));
  EXPECT_TRUE(app.radio().ptt_active);
  sim->clear_received();
  client.reset();  // the digital-mode program crashed
  EXPECT_TRUE(radio_receives(kUnkey));
  EXPECT_TRUE(test_support::poll_until(3s, [&] {
    app.take_messages();
    return !app.radio().ptt_active;
  }));
}

// CW from a station program: the radio's keyer sends the text under a key that
// ends once the keyer should be done, or at once when the client goes away; each
// end empties the keyer.
TEST_F(AppSharing, AClientsTextIsSentUnderAKeyThatEndsWithTheTextOrTheClient) {
  connect();
  const Bytes stop_keyer = *civ::command_frame(cmd::StopMorse{}, 1);
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "b CQ"), "RPRT -9\n") << "the keyer sends in CW only";
  EXPECT_EQ(exchange(client.get(), "M CW 0"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "L KEYSPD 24"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "b cq"), "RPRT 0\n");
  ASSERT_TRUE(radio_receives(kKey));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::morse_frame_command("CQ"), 1)));
  EXPECT_EQ(exchange(client.get(), "t"), "1\n");
  EXPECT_TRUE(app.radio().ptt_active);

  // Not a moment before the keyer is done at 24 WPM...
  environment.clock->advance(morse_duration("CQ", 24) + kMorseKeySlack - 1ms);
  app.take_messages();
  EXPECT_TRUE(app.transmit().keyed);
  // ... and then at once.
  sim->clear_received();
  environment.clock->advance(1ms);
  app.take_messages();
  EXPECT_FALSE(app.transmit().keyed);
  ASSERT_TRUE(radio_receives(kUnkey));
  ASSERT_TRUE(radio_receives(stop_keyer));

  // A long text, and the program that sent it gone before its end.
  EXPECT_EQ(exchange(client.get(), "b " + std::string(45, 'E')), "RPRT 0\n");
  ASSERT_TRUE(radio_receives(kKey));
  ASSERT_TRUE(radio_receives(*civ::command_frame(cmd::morse_frame_command(std::string(15, 'E')), 1)));
  sim->clear_received();
  client.reset();
  EXPECT_TRUE(radio_receives(kUnkey));
  EXPECT_TRUE(radio_receives(stop_keyer));
  EXPECT_FALSE(app.transmit().keyed);
}

// The window may be busy for a while (an import, a slow disk): a client's unkey
// must not wait for it. Nothing here plays the interface thread's part.
TEST_F(AppSharing, AClientsUnkeyReachesTheRadioWhileTheWindowIsBusy) {
  connect();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT 0\n");
  ASSERT_TRUE(radio_receives(kKey));
  sim->clear_received();
  EXPECT_EQ(exchange(client.get(), "T 0"), "RPRT 0\n");
  EXPECT_TRUE(test_support::poll_until(5s, [&] {
    for (const auto& r : sim->received()) {
      if (r.frame == kUnkey) return true;
    }
    return false;
  }));
  app.take_messages();
  EXPECT_FALSE(app.radio().ptt_active);
}

TEST_F(AppSharing, AKeyTheWindowHadNotTakenYetNeverFollowsTheUnkey) {
  connect();
  sim->clear_received();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "T 0"), "RPRT 0\n");
  ASSERT_TRUE(radio_receives(kUnkey));
  for (int frame = 0; frame < 10; ++frame) {
    app.take_messages();
    std::this_thread::sleep_for(20ms);
  }
  for (const auto& r : sim->received()) EXPECT_NE(r.frame, kKey);
  EXPECT_FALSE(app.radio().ptt_active);
}

// A digital-mode program keys at the start of its period and the operator
// disconnects or closes the window a tenth of a second later.
TEST_F(AppSharing, DisconnectingOrLeavingRightAfterAClientsKeyLeavesTheRadioInReceive) {
  const struct {
    const char* what;
    std::function<void(App&)> end;
  } cases[] = {
      {"Déconnecter", [](App& a) { a.disconnect(); }},
      {"the window closes", [](App& a) { a.on_exit(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    connect();
    ASSERT_TRUE(radio_receives(kUnkey)) << "the opening sequence is through";
    sim->clear_received();
    test_support::UniqueFd client = open_client();
    EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT 0\n");
    ASSERT_TRUE(radio_receives(kKey));
    std::this_thread::sleep_for(100ms);
    c.end(app);
    EXPECT_TRUE(test_support::poll_until(3s, [&] { return !sim->radio().ptt(); }));
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(sim->radio().ptt()) << "nothing keyed it again";
  }
}

TEST_F(AppSharing, AClientReadsTheKeyItJustSetUntilTheRadioSaysOtherwise) {
  connect();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT 0\n");
  // Asked at every frame while the key waits behind the opening sequence, reaches
  // the radio and readings from before it come back.
  int frames_after_key = 0;
  for (int frame = 0; frame < 200 && frames_after_key < 15; ++frame) {
    EXPECT_EQ(exchange(client.get(), "t"), "1\n") << "frame " << frame;
    app.take_messages();
    std::this_thread::sleep_for(20ms);
    for (const auto& r : sim->received()) {
      if (r.frame == kKey) {
        ++frames_after_key;
        break;
      }
    }
  }
  EXPECT_TRUE(sim->radio().ptt());
  EXPECT_EQ(exchange(client.get(), "T 0"), "RPRT 0\n");
  EXPECT_EQ(exchange(client.get(), "t"), "0\n");
}

TEST_F(AppSharing, WithoutARadioEveryCommandIsAnIoErrorAndNothingIsQueued) {
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "f"), "RPRT -6\n");
  EXPECT_EQ(exchange(client.get(), "T 1"), "RPRT -6\n");
  connect();
  app.take_messages();
  EXPECT_FALSE(app.radio().ptt_active);
  EXPECT_EQ(exchange(client.get(), "f"), "14074000\n");
}

// Switched off with its USB port still there: the last picture is no reading.
TEST_F(AppSharing, ASilentRadioTimesOutReadsUntilItAnswersAgain) {
  connect();
  test_support::UniqueFd client = open_client();
  EXPECT_EQ(exchange(client.get(), "\\get_powerstat"), "1\n");
  sim->set_silent(true);
  ASSERT_TRUE(test_support::poll_until(10s, [&] {
    app.take_messages();
    return app.radio().silent;
  })) << app.status_text();
  EXPECT_EQ(exchange(client.get(), "f"), "RPRT -5\n");
  EXPECT_EQ(exchange(client.get(), "+l STRENGTH"), "get_level: STRENGTH\nRPRT -5\n");
  EXPECT_EQ(exchange(client.get(), "\\get_powerstat"), "0\n");
  sim->set_silent(false);
  ASSERT_TRUE(test_support::poll_until(5s, [&] {
    app.take_messages();
    return !app.radio().silent;
  }));
  EXPECT_EQ(exchange(client.get(), "f"), "14074000\n");
  EXPECT_EQ(exchange(client.get(), "\\get_powerstat"), "1\n");
}

// How many S-meter reads the radio received for each transmit status read over
// `span` of real time, while the interface takes its messages as frames would.
double meters_per_status_read(App& app, sim::SimServer& sim, std::chrono::milliseconds span) {
  const Bytes meter(civ::poll_frame(civ::Poll::SMeter).begin(), civ::poll_frame(civ::Poll::SMeter).end());
  const Bytes status(civ::poll_frame(civ::Poll::TransmitStatus).begin(),
                     civ::poll_frame(civ::Poll::TransmitStatus).end());
  sim.clear_received();
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    app.take_messages();
    std::this_thread::sleep_for(20ms);
  }
  double meters = 0, statuses = 0;
  for (const auto& r : sim.received()) {
    meters += r.frame == meter;
    statuses += r.frame == status;
  }
  EXPECT_GT(statuses, 0) << "the transmit status is read whatever the meters do";
  return statuses > 0 ? meters / statuses : 0;
}

TEST_F(AppSharing, OffScreenTheMeterIsReadSlowlyUntilAClientReadsOneThenFastWithinAFrame) {
  // The radio's pace, two and a half times slower: a fast meter read keeps falling
  // between two status reads unless the link's wake-ups come 100 ms late rather than
  // 40, which a loaded machine running the sanitizers can do.
  AppServices services = environment.services();
  services.link_timing.meter_interval = 100ms;
  services.link_timing.status_interval = 200ms;
  services.link_timing.rotation_interval = 375ms;
  App paced{services};
  test_support::radio_of(paced).port_name = sim->device_path();
  test_support::radio_of(paced).rigctl_listen = "127.0.0.1:0";
  paced.apply_sharing_settings();
  ASSERT_NE(paced.sharing().port(), 0) << paced.sharing().status();
  connect(paced);
  if (HasFatalFailure()) return;
  // The opening sequence, which ends with an unkey, holds the polls back until it is over.
  ASSERT_TRUE(test_support::poll_until(5s, [&] {
    paced.take_messages();
    const auto received = sim->received();
    return std::any_of(received.begin(), received.end(), [](const auto& r) { return r.frame == kUnkey; });
  }));

  // Shown, it is read twice for each status read.
  EXPECT_GT(meters_per_status_read(paced, *sim, 2s), 1.5);

  paced.set_window_shown(false);
  // Slow, once with each rotation read: about half as often as the status.
  EXPECT_LT(meters_per_status_read(paced, *sim, 2s), 0.8);

  const auto client = open_client(paced.sharing().port());
  EXPECT_NE(exchange(client.get(), "l STRENGTH"), "");
  paced.take_messages();  // the one frame the read wakes
  EXPECT_GT(meters_per_status_read(paced, *sim, 2s), 1.5);

  // Two seconds without a meter read by any client: slow again.
  environment.clock->advance(kClientMeterInterest);
  paced.take_messages();
  EXPECT_LT(meters_per_status_read(paced, *sim, 2s), 0.8);
  // Reads that are no meter's keep it slow.
  EXPECT_NE(exchange(client.get(), "f"), "");
  EXPECT_NE(exchange(client.get(), "t"), "");
  EXPECT_LT(meters_per_status_read(paced, *sim, 2s), 0.8);

  // On screen again: fast at once.
  paced.set_window_shown(true);
  EXPECT_GT(meters_per_status_read(paced, *sim, 2s), 1.5);
}

TEST_F(AppSharing, TheStatusLineFollowsClientsAndAnAddressInUseIsReported) {
  EXPECT_EQ(app.sharing().status(), "Actif sur " + address() + " — aucun client");
  {
    test_support::UniqueFd client = open_client();
    EXPECT_TRUE(test_support::poll_until(5s, [&] { return app.sharing().status().ends_with("— 1 client"); }));
  }
  EXPECT_TRUE(test_support::poll_until(5s, [&] { return app.sharing().status().ends_with("— aucun client"); }));

  App second{environment.services()};
  second.set_sharing_address(address());
  EXPECT_EQ(second.sharing().status(), "Adresse occupée : " + address());
  EXPECT_EQ(second.sharing().port(), 0);

  app.enable_sharing(false);
  EXPECT_EQ(app.sharing().status(), "Partage désactivé");
  EXPECT_FALSE(reaches_network("127.0.0.1:4532"));
  EXPECT_TRUE(reaches_network("0.0.0.0:4532"));
}

}  // namespace
}  // namespace ondalink
