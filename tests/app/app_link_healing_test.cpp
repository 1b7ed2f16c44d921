// The link heals itself: a re-plugged radio, a silent one, one at another speed.
#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.hpp"
#include "comm/civ_codec.hpp"
#include "app/app.hpp"
#include "sim_server.hpp"
#include "support/polling.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Tests in this fixture run a real App against a SimServer, on two kinds of time. Retries follow
// the manual clock and come due only when a test advances it; the link itself runs in real time,
// which is why silence shows up in pump_until() without any advance.
class LinkHealing : public ::testing::Test {
 protected:
  // Needed before connect() and pump_until(), which use `app` and `sim`. The link path lies in the
  // test's own directory, and the App takes it as its port name without connecting yet.
  void start(sim::SimServer::Options options = {}) {
    options.link_path = (environment.directory() / "ic7300").string();
    std::string error;
    sim = sim::SimServer::start(options, error);
    ASSERT_TRUE(sim) << error;
    AppServices services = environment.services();
    // The radio falls silent sooner than the usual 2 s, so that the tests do not wait.
    services.link_timing.silence_after = 300ms;
    services.link_timing.speed_probe_wait = 100ms;
    app.emplace(services);
    test_support::radio_of(*app).port_name = sim->link_path();
  }

  // The interface thread's part, until `done` holds.
  template <class Done>
  bool pump_until(Done done) {
    // The App's state changes when take_messages() delivers what the link reported, so each poll
    // calls it before asking `done`; otherwise the condition would look at the same picture until
    // the 5 s are up.
    return test_support::poll_until(5s, [&] {
      app->take_messages();
      return done();
    });
  }

  // Compares whole encoded frames with everything received since the last clear_received(). A
  // frame from an earlier connection satisfies it too, so a test that expects a frame again clears
  // the list first. The command must be one that encodes to a frame, as the result is dereferenced
  // unchecked.
  bool radio_received(const RadioCommand& command) {
    const Bytes frame = *civ::command_frame(command, 1);
    return pump_until([&] {
      for (const auto& r : sim->received()) {
        if (r.frame == frame) return true;
      }
      return false;
    });
  }

  // Returns once the radio has received the tuner command, not merely when the port is open, so a
  // test that then breaks the link breaks one that has carried traffic.
  void connect() {
    app->connect();
    ASSERT_TRUE(app->radio().connected) << app->status_text();
    ASSERT_TRUE(radio_received(cmd::SetTuner{false})) << "the opening sequence went out";
  }

  // Declaration order matters: members are destroyed in reverse, so the App goes first, then the
  // radio it talks to, then the directory that holds the database and the link path.
  test_support::AppEnvironment environment;
  std::unique_ptr<sim::SimServer> sim;
  std::optional<App> app;
};

TEST_F(LinkHealing, APluggedBackRadioIsFoundAgainEveryTwoSecondsUntilTheOperatorStops) {
  start();
  connect();
  std::string error;
  ASSERT_TRUE(sim->replug(error)) << error;
  ASSERT_TRUE(pump_until([&] { return app->reconnecting(); }));
  EXPECT_FALSE(app->radio().connected);
  EXPECT_EQ(app->status_text(), kRetryText);

  // The first connection's frames would otherwise satisfy the checks on the repeated opening
  // sequence.
  sim->clear_received();
  // 1900 ms and then 100 ms add up to exactly the 2 s interval, so the retry is shown to wait for
  // it and to be due on the boundary itself.
  environment.clock->advance(1900ms);
  app->take_messages();
  EXPECT_FALSE(app->radio().connected) << "not before 2 s";
  environment.clock->advance(100ms);
  app->take_messages();
  ASSERT_TRUE(app->radio().connected);
  EXPECT_EQ(app->status_text(), "Reconnecté à " + sim->link_path());
  EXPECT_TRUE(radio_received(cmd::SetFrequency{app->radio().frequency})) << "the opening sequence again";
  EXPECT_TRUE(radio_received(cmd::SetPtt{false}));

  // Pulled for good: the operator's "Déconnecter" ends the search.
  sim->unplug();
  ASSERT_TRUE(pump_until([&] { return app->reconnecting(); }));
  // With the port pulled, a failed retry would leave `connected` false as well; reconnecting() is
  // what shows that the search has ended.
  app->disconnect();
  EXPECT_FALSE(app->reconnecting());
  environment.clock->advance(10s);
  app->take_messages();
  EXPECT_FALSE(app->radio().connected);
}

// With the scope open, its staleness check (1 s) was served first and the retry's
// frame forgotten: a window left alone never reconnected, its transmitter keyed.
TEST_F(LinkHealing, TheRetryKeepsItsFrameWhenAnEarlierOneIsServed) {
  start();
  connect();
  std::string error;
  ASSERT_TRUE(sim->replug(error)) << error;
  ASSERT_TRUE(pump_until([&] { return app->reconnecting(); }));
  // The manual clock has stood still since the loss was noticed, so this is the moment the retry
  // falls due.
  const SteadyTime retry_at = environment.clock->now() + kReconnectInterval;
  environment.repaint->request_at(environment.clock->now() + 1s);
  environment.clock->advance(1s);
  // Serves the 1 s frame as the window would, which uses up its deadline. take_messages() must
  // then ask for a new one, at most the remaining 1 s away.
  environment.repaint->clear_deadline_if_due(environment.clock->now());
  app->take_messages();
  const auto deadline = environment.repaint->deadline();
  ASSERT_TRUE(deadline.has_value()) << "no frame left to retry";
  EXPECT_LE(*deadline, retry_at);
}

// The imported port and speed are for the next connection: the status bar keeps
// telling the link in use, and the status text says what waits and what was opened.
TEST_F(LinkHealing, ASettingsImportWhileConnectedKeepsTheLinkInUse) {
  start();
  connect();
  // A copy, so that the link's port and speed from before the import can be compared with those
  // after it.
  const LinkInUse before = *app->link_in_use();
  const auto csv = environment.directory() / "settings.csv";
  std::ofstream(csv) << "key;value\nport_name;/dev/ttyUSB7\nbaud_rate;9600\nrigctl_enabled;1\n"
                        "rigctl_listen;0.0.0.0:4532\n";
  app->type_backup_file(BackupTable::Settings, csv.string());
  app->import_settings_csv();
  ASSERT_TRUE(app->radio().connected);
  EXPECT_EQ(app->link_in_use()->port_name, before.port_name);
  EXPECT_EQ(app->link_in_use()->baud_rate, before.baud_rate);
  // The two places now differ on purpose: radio().port_name holds the choice for the next
  // connection, link_in_use() the port that is open.
  EXPECT_EQ(app->radio().port_name, "/dev/ttyUSB7");
  EXPECT_NE(app->csv_status().find(" ; partage réseau sur 0.0.0.0:4532 activé"), std::string::npos) << app->csv_status();
  EXPECT_NE(app->csv_status().find(" ; /dev/ttyUSB7 @ 9600 bauds à la prochaine connexion"), std::string::npos)
      << app->csv_status();
}

// The operator in "Paramètres de Communication", typing a port: a reconnection
// neither closes the window nor replaces the text.
TEST_F(LinkHealing, AReconnectionLeavesTheSettingsWindowAndATypedPortAlone) {
  start();
  connect();
  std::string error;
  ASSERT_TRUE(sim->replug(error)) << error;
  ASSERT_TRUE(pump_until([&] { return app->reconnecting(); }));
  app->show_window(ToolWindow::Com);
  // Marks the text as still being typed. choose_port() then puts the partial name in
  // radio().port_name, and the retry has to leave it there while opening the port of the lost link
  // instead.
  app->set_port_being_typed(true);
  const std::string typed = "/dev/ttyUS";
  app->choose_port(typed);
  environment.clock->advance(kReconnectInterval);
  app->take_messages();
  ASSERT_TRUE(app->radio().connected) << "the retry went to the lost link's port";
  EXPECT_EQ(app->link_in_use()->port_name, sim->link_path());
  EXPECT_TRUE(app->window_open(ToolWindow::Com));
  EXPECT_EQ(app->radio().port_name, typed);
}

// A symbolic link plays the port name that the system hands out, so the test can point the same
// name at another device. The port list's serial number is then all that tells the radio from the
// stranger.
TEST_F(LinkHealing, ARadioBackUnderAnotherNameIsKnownByItsUsbSerialNumber) {
  std::string error;
  sim = sim::SimServer::start({}, error);
  ASSERT_TRUE(sim) << error;
  // The port's name, which the system gives to whichever adapter comes first.
  const std::string name = (environment.directory() / "ttyUSB0").string();
  std::filesystem::create_symlink(sim->device_path(), name);
  // Shared with the list_ports callback, which copies the current contents at each call; later
  // changes to the list are therefore seen by the App without rebuilding it.
  auto ports = std::make_shared<std::vector<SerialPortInfo>>();
  *ports = {{name, "CP2102 USB to UART", 0x10C4, 0xEA60, "IC-7300 03001234"}};
  AppServices services = environment.services();
  services.list_ports = [ports] { return std::optional(*ports); };
  app.emplace(services);
  // The list is read before the name is chosen, so the port's serial number is already known when
  // the choice is made.
  app->refresh_ports();
  app->choose_port(name);
  connect();

  ASSERT_TRUE(sim->replug(error)) << error;
  ASSERT_TRUE(pump_until([&] { return app->reconnecting(); }));
  // Another adapter gets the name; the radio comes back under another one.
  auto stranger = sim::SimServer::start({}, error);
  ASSERT_TRUE(stranger) << error;
  std::filesystem::remove(name);
  std::filesystem::create_symlink(stranger->device_path(), name);
  *ports = {{name, "FT232R USB UART", 0x0403, 0x6001, "A50285BI"}};
  // First retry: the old name exists and could be opened, but its serial number is now A50285BI,
  // so the App must keep waiting.
  environment.clock->advance(kReconnectInterval);
  app->take_messages();
  EXPECT_FALSE(app->radio().connected) << "the name is the other adapter's now";

  // Second retry: the radio's serial number is listed again under its device path, and port_name
  // has to follow it there.
  ports->push_back({sim->device_path(), "CP2102 USB to UART", 0x10C4, 0xEA60, "IC-7300 03001234"});
  environment.clock->advance(kReconnectInterval);
  app->take_messages();
  ASSERT_TRUE(app->radio().connected);
  EXPECT_EQ(app->radio().port_name, sim->device_path());
  EXPECT_EQ(app->status_text(), "Reconnecté à " + sim->device_path());
  EXPECT_TRUE(stranger->received().empty()) << "nothing was sent to the other adapter";
}

TEST_F(LinkHealing, WithoutAutomaticReconnectionALostLinkStaysLost) {
  start();
  test_support::radio_of(*app).auto_reconnect = false;
  connect();
  sim->unplug();
  ASSERT_TRUE(pump_until([&] { return !app->radio().connected; }));
  EXPECT_FALSE(app->reconnecting());
  // rfind() with position 0 matches only at the start of the text, so the cause that follows the
  // prefix may vary.
  EXPECT_EQ(app->status_text().rfind("Liaison série perdue : ", 0), 0u) << app->status_text();
}

TEST_F(LinkHealing, ASilentRadioIsShownAsSuchAndGetsTheOpeningSequenceWhenItSpeaksAgain) {
  sim::SimServer::Options options;
  options.baud = 115200;  // a real radio: the speed search's other speeds get only noise
  start(options);
  connect();
  // A reading other than zero has to come first, or the later check that the meter fell to 0 would
  // prove nothing.
  ASSERT_TRUE(pump_until([&] { return app->radio().s_meter != 0; })) << "readings come in";
  sim->set_silent(true);
  ASSERT_TRUE(pump_until([&] { return app->radio().silent; }));
  EXPECT_TRUE(app->radio().connected);
  EXPECT_EQ(app->status_text(), kRadioSilentText);
  EXPECT_EQ(app->radio().s_meter, 0) << "the meter falls to rest";

  // Drops the frames of the first opening sequence, so the tuner command found below was sent
  // after the radio came back.
  sim->clear_received();
  sim->set_silent(false);
  ASSERT_TRUE(pump_until([&] { return !app->radio().silent; }));
  EXPECT_EQ(app->status_text(), kRadioBackText);
  EXPECT_TRUE(radio_received(cmd::SetTuner{false})) << "the opening sequence again";
  EXPECT_EQ(app->radio().baud_rate, 115200u) << "no speed was found other than the one asked for";
}

// `connected` says that the port is open, `heard` that the radio has answered. Silenced before the
// connection, the radio leaves the first true and the second false until it speaks.
TEST_F(LinkHealing, APortWhoseRadioNeverAnswersIsNeverShownAsLive) {
  sim::SimServer::Options options;
  options.baud = 115200;
  start(options);
  sim->set_silent(true);
  app->connect();
  ASSERT_TRUE(app->radio().connected);
  EXPECT_FALSE(app->radio().heard);
  ASSERT_TRUE(pump_until([&] { return app->radio().silent; }));
  EXPECT_FALSE(app->radio().heard);
  sim->set_silent(false);
  ASSERT_TRUE(pump_until([&] { return app->radio().heard && !app->radio().silent; }));
}

TEST_F(LinkHealing, ARadioAtAnotherSpeedIsFoundAndTheSpeedIsSaved) {
  sim::SimServer::Options options;
  options.baud = 19200;
  start(options);
  ASSERT_EQ(app->radio().baud_rate, 115200u);
  app->connect();
  ASSERT_TRUE(app->radio().connected);
  // The App starts at 115200 and the radio answers only at 19200, so the change of baud_rate comes
  // from the link's speed search, not from a setting made here.
  ASSERT_TRUE(pump_until([&] { return app->radio().baud_rate == 19200u; }));
  EXPECT_EQ(app->status_text(), "La radio répond à 19200 bauds : vitesse enregistrée");
  ASSERT_TRUE(pump_until([&] { return app->radio().s_meter != 0; })) << "readings come in at the new speed";
  EXPECT_FALSE(app->radio().silent);
  // Leaving writes the settings at once; the delayed save would wait for the manual clock, which
  // does not move in this test.
  app->on_exit();
  EXPECT_EQ(db::read_settings(environment.database()).at("baud_rate"), "19200");
}

}  // namespace
}  // namespace ondalink
