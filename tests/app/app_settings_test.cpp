/*
 * Covers the settings' way between the database and RadioState, in both directions. Rows stored
 * before an App is built are read by its constructor; on_exit() writes the state back at once, and
 * end_frame() writes it once changes have settled on the manual clock. The rows are plain text, so
 * the tests also pin down which texts are accepted and in what order settings_rows() lists them.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "database/settings_store.hpp"
#include "app/settings.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Rows = std::map<std::string, std::string>;

class AppSettings : public ::testing::Test {
 protected:
  // Has to run before the App is constructed, as that is when the rows are read. The database is
  // initialised first so that there is a table to write to.
  void store(const Rows& rows) {
    db::init_database(environment.database());
    std::vector<db::SettingRow> list(rows.begin(), rows.end());
    ASSERT_TRUE(db::write_settings(environment.database(), list));
  }
  Rows stored() { return db::read_settings(environment.database()); }

  test_support::AppEnvironment environment;
};

// The database holds no rows here, so each value comes from the program's defaults, and the 23
// memories from what a new database is given.
TEST_F(AppSettings, AFreshDatabaseGivesTheDefaults) {
  App app(environment.services());
  const RadioState& r = app.radio();
  EXPECT_EQ(r.port_name, "COM3");
  EXPECT_EQ(r.baud_rate, 115200u);
  EXPECT_EQ(r.frequency, 14'074'000u);
  EXPECT_EQ(r.frequency_a, 14'074'000u);
  EXPECT_EQ(r.frequency_b, 14'074'000u);
  EXPECT_EQ(r.mode, Mode::Usb);
  EXPECT_EQ(r.filter, 1);
  EXPECT_EQ(r.vfo_step, 10u);
  EXPECT_EQ(std::vector<int>({r.level(Level::AfGain), r.level(Level::RfGain), r.level(Level::Squelch), r.level(Level::MicGain), r.level(Level::RfPower), r.level(Level::CompLevel),
                              r.level(Level::MonitorLevel), r.preamp, r.agc, r.level(Level::UsbRxLevel), r.level(Level::UsbTxLevel)}),
            std::vector<int>({60, 255, 0, 128, 255, 128, 128, 0, 2, 128, 128}));
  EXPECT_FALSE(r.attenuator || r.tuner || r.tx_lock || r.split_active || r.is_data_mode);
  EXPECT_EQ(r.level(Level::NoiseReductionLevel), 128);
  EXPECT_EQ(r.level(Level::NoiseBlankerLevel), 128);
  EXPECT_FALSE(r.is_on(Switch::NoiseReduction) || r.is_on(Switch::NoiseBlanker) || r.is_on(Switch::AutoNotch));
  EXPECT_EQ(r.active_vfo, 0);
  EXPECT_EQ(r.tx_timeout_s, 180u);
  EXPECT_EQ(app.memories().size(), 23u);
}

// Text that breaks a rule leaves the default instead of being trimmed or clamped: 300 and -5 give
// an af_gain of 60, and so does " 70" with its blank, while "+70" is read as 70. 4294967296 is
// 2^32, one more than 32 bits can hold, so baud_rate stays at 115200.
TEST_F(AppSettings, StoredTextsAreReadWithTheirRules) {
  struct Case {
    Rows rows;
    std::function<void(const RadioState&)> check;
    const char* what;
  };
  const Case cases[] = {
      {{{"af_gain", "300"}}, [](const RadioState& r) { EXPECT_EQ(r.level(Level::AfGain), 60); }, "too wide"},
      {{{"af_gain", "-5"}}, [](const RadioState& r) { EXPECT_EQ(r.level(Level::AfGain), 60); }, "signed"},
      {{{"af_gain", "+70"}}, [](const RadioState& r) { EXPECT_EQ(r.level(Level::AfGain), 70); }, "plus sign"},
      {{{"af_gain", " 70"}}, [](const RadioState& r) { EXPECT_EQ(r.level(Level::AfGain), 60); }, "blank"},
      {{{"baud_rate", "4294967296"}}, [](const RadioState& r) { EXPECT_EQ(r.baud_rate, 115200u); }, "u32"},
      {{{"vfo_step", "5000"}}, [](const RadioState& r) { EXPECT_EQ(r.vfo_step, 5000u); }, "custom step"},
      {{{"is_data_mode", "1"}, {"is_data_mode_b", "true"}},
       [](const RadioState& r) {
         EXPECT_TRUE(r.is_data_mode_a);
         EXPECT_FALSE(r.is_data_mode_b);
       },
       "booleans only 1"},
      {{{"mode", "CW"}, {"mode_a", "usb"}, {"mode_b", "RTTY"}},
       [](const RadioState& r) {
         EXPECT_EQ(r.mode_a, Mode::Usb);
         // A row present for VFO B shuts out the plain one: RTTY gives Usb, not the CW of the
         // `mode` row.
         EXPECT_EQ(r.mode_b, Mode::Usb);
         EXPECT_EQ(r.mode, Mode::Usb) << "displayed values follow VFO A";
       },
       "mode texts"},
      {{{"mode", "FM"}, {"filter", "3"}},
       [](const RadioState& r) {
         // Without a mode_b or filter_b row, VFO B takes the plain `mode` and `filter`.
         EXPECT_EQ(r.mode_b, Mode::Fm);
         EXPECT_EQ(r.filter_b, 3);
       },
       "VFO copies default to the plain values"},
      {{{"active_vfo", "1"}, {"frequency_b", "7100000"}, {"frequency", "14074000"}},
       [](const RadioState& r) {
         // With VFO B active the displayed frequency is frequency_b; the plain `frequency` row
         // serves as VFO A's, which has no row of its own here.
         EXPECT_EQ(r.frequency, 7'100'000u);
         EXPECT_EQ(r.frequency_a, 14'074'000u);
       },
       "VFO B active"},
      {{{"active_vfo", "7"}, {"frequency_b", "7100000"}},
       [](const RadioState& r) {
         EXPECT_EQ(r.active_vfo, 0);
         EXPECT_EQ(r.frequency, 14'074'000u);
       },
       "no VFO 7"},
      {{{"port_name", "/dev/ttyUSB3"}}, [](const RadioState& r) { EXPECT_EQ(r.port_name, "/dev/ttyUSB3"); }, "port"},
      {{{"tx_timeout_s", "0"}}, [](const RadioState& r) { EXPECT_EQ(r.tx_timeout_s, 0u); }, "time-out off"},
      {{{"tx_timeout_s", "3 min"}}, [](const RadioState& r) { EXPECT_EQ(r.tx_timeout_s, 180u); }, "time-out unreadable"},
      {{{"nr_on", "1"}, {"nb_on", "yes"}, {"nr_level", "85"}},
       [](const RadioState& r) {
         EXPECT_TRUE(r.is_on(Switch::NoiseReduction));
         EXPECT_FALSE(r.is_on(Switch::NoiseBlanker));
         EXPECT_EQ(r.level(Level::NoiseReductionLevel), 85);
       },
       "noise switches and levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::AppEnvironment fresh;
    // Each case gets a new directory, or the rows of earlier cases would still be in the database.
    // The previous App is gone by now, being local to the loop's body.
    environment = std::move(fresh);
    store(c.rows);
    App app(environment.services());
    c.check(app.radio());
  }
}

// Two rows are stored and 41 come back: leaving writes the full set. af_gain goes from 10 to the
// changed 77, while COM9 survives because the App had read it at the start.
TEST_F(AppSettings, ClosingWritesEveryRowReplacingTheOldOnes) {
  store({{"af_gain", "10"}, {"port_name", "COM9"}});
  {
    App app(environment.services());
    test_support::radio_of(app).level(Level::AfGain) = 77;
    test_support::radio_of(app).mode_b = Mode::Cw;
    app.on_exit();
  }
  const Rows rows = stored();
  EXPECT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows.at("af_gain"), "77");
  EXPECT_EQ(rows.at("tx_timeout_s"), "180");
  EXPECT_EQ(rows.at("port_name"), "COM9");
  EXPECT_EQ(rows.at("mode_b"), "CW");
  EXPECT_EQ(rows.at("is_data_mode"), "0");
  EXPECT_EQ(rows.at("frequency_b"), "14074000");
}

TEST_F(AppSettings, AChangeIsSavedTwoSecondsAfterItSettles) {
  App app(environment.services());
  // A first frame without any change must write nothing, even though the database is still empty.
  app.end_frame();
  EXPECT_TRUE(stored().empty());

  test_support::radio_of(app).level(Level::AfGain) = 90;
  app.end_frame();
  environment.clock->advance(1500ms);
  test_support::radio_of(app).level(Level::AfGain) = 91;  // still moving: the delay starts again
  app.end_frame();
  // 3499 ms after the first change but only 1999 ms after the second, so nothing may be written
  // yet; the 1 ms below completes the 2 s.
  environment.clock->advance(1999ms);
  app.end_frame();
  EXPECT_TRUE(stored().empty());
  ASSERT_TRUE(environment.repaint->deadline().has_value()) << "a frame is asked for when the delay ends";

  environment.clock->advance(1ms);
  app.end_frame();
  const Rows rows = stored();
  EXPECT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows.at("af_gain"), "91");

  // Written behind the App's back: a needless save would put 91 back over this 5.
  ASSERT_TRUE(db::write_settings(environment.database(), {{"af_gain", "5"}}));
  environment.clock->advance(10s);
  app.end_frame();
  EXPECT_EQ(stored().at("af_gain"), "5") << "nothing changed since: no further write";
}

// Positions are checked as well as values, so a new key placed among the older ones would shift
// the indexes and fail here.
TEST(SettingsRows, AreWrittenInPlainText) {
  RadioState r;
  r.frequency_b = 7'100'000;
  r.tx_lock = true;
  r.mode_a = Mode::Lsb;
  const auto rows = settings_rows(r);
  ASSERT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows.front(), (db::SettingRow{"port_name", "COM3"}));
  EXPECT_EQ(rows[33], (db::SettingRow{"is_data_mode_b", "0"}));
  EXPECT_EQ(rows[34], (db::SettingRow{"tx_timeout_s", "180"})) << "after the older keys";
  EXPECT_EQ(rows[35], (db::SettingRow{"rigctl_enabled", "1"}));
  EXPECT_EQ(rows[36], (db::SettingRow{"rigctl_listen", "127.0.0.1:4532"}));
  EXPECT_EQ(rows[37], (db::SettingRow{"auto_reconnect", "1"}));
  EXPECT_EQ(rows.back(), (db::SettingRow{"anf_on", "0"}));
  // A map keeps one entry for each key, so a repeated key would make it smaller than the list of
  // 41.
  const Rows map(rows.begin(), rows.end());
  EXPECT_EQ(map.size(), 41u) << "no key twice";
  EXPECT_EQ(map.at("nr_level"), "128");
  EXPECT_EQ(map.at("keyer_speed"), "85");
  EXPECT_EQ(map.at("frequency_b"), "7100000");
  EXPECT_EQ(map.at("tx_lock"), "1");
  EXPECT_EQ(map.at("mode_a"), "LSB");
}

}  // namespace
}  // namespace ondalink
