/*
 * Checks on a manual clock that a transmission is cut once it has lasted tx_timeout_s seconds.
 * Events from the radio and the elapsed time take effect in begin_frame(), so a test advances the
 * clock and then runs a frame. A repaint deadline set at keying makes sure that such a frame comes
 * even without user input.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;
using Commands = std::vector<RadioCommand>;

TEST(TxTimeout, UnkeysAfterTheLongestTransmissionHoweverItWasKeyed) {
  struct Case {
    const char* what;
    std::uint32_t limit_s;
    bool radio_keys;  // the radio reports transmitting (its own microphone), the program sent nothing
    std::chrono::milliseconds after;
    bool unkeyed;
  };
  const Case cases[] = {
      {"one second short", 180, false, 179s, false},
      {"at the limit", 180, false, 180s, true},
      {"keyed at the radio", 180, true, 180s, true},
      {"turned off", 0, false, 3600s, false},
      {"a limit of 90 s", 90, false, 90s, true},
  };
  // Each case gets its own App and clock, so no count carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppWithLink link;
    App& app = link.app();
    app.radio.tx_timeout_s = c.limit_s;
    const SteadyTime keyed_at = link.clock().now();
    // Here PTT becomes active through the radio's event, which is only taken in by begin_frame().
    if (c.radio_keys) {
      link.radio_sends(evt::Transmitting{true});
      app.begin_frame();
    } else {
      app.toggle_ptt();
    }
    ASSERT_TRUE(app.radio.ptt_active);
    // A limit of 0 turns the timeout off, so there is no deadline to check.
    if (c.limit_s > 0) {
      ASSERT_TRUE(link.repaint().deadline()) << "a frame must come when the limit is reached";
      EXPECT_EQ(*link.repaint().deadline(), keyed_at + std::chrono::seconds(c.limit_s));
    }
    // Discards the SetPtt{true} from keying, leaving only the timeout's own command for the
    // comparison below.
    link.sent();

    link.clock().advance(c.after);
    app.begin_frame();
    // The limit is inclusive: 179 s leaves the transmitter keyed, exactly 180 s unkeys it, also
    // when the radio keyed itself.
    EXPECT_EQ(app.radio.ptt_active, !c.unkeyed);
    EXPECT_EQ(link.sent(), c.unkeyed ? Commands{cmd::SetPtt{false}} : Commands{});
    if (c.unkeyed) {
      EXPECT_EQ(app.status_text, tx_timeout_text(c.limit_s));
    }
  }
}

TEST(TxTimeout, CountsFromTheFirstSignOfTransmission) {
  AppWithLink link;
  App& app = link.app();
  app.toggle_ptt();
  link.clock().advance(2s);
  link.radio_sends(evt::Transmitting{true});  // the radio confirms later: the count goes on
  app.begin_frame();
  // 2 s + 178 s reaches 180 s from toggle_ptt(). Counted from the confirmation, only 178 s would
  // have passed and PTT would still be active.
  link.clock().advance(178s);
  app.begin_frame();
  EXPECT_FALSE(app.radio.ptt_active);

  // Unkeyed and keyed again: a new transmission, a new count.
  link.sent();
  app.toggle_ptt();
  // One second short of the limit for the new transmission; any time kept from the first one would
  // unkey it here.
  link.clock().advance(179s);
  app.begin_frame();
  EXPECT_TRUE(app.radio.ptt_active);
  EXPECT_EQ(link.sent(), Commands{cmd::SetPtt{true}});
}

// A zero part is left out: 180 s has no seconds to show, 45 s no minutes, while 150 s splits into
// 2 × 60 + 30.
TEST(TxTimeout, TheStatusTextNamesTheLimit) {
  EXPECT_EQ(tx_timeout_text(180), "TX coupé : durée maximale d'émission atteinte (3 min)");
  EXPECT_EQ(tx_timeout_text(45), "TX coupé : durée maximale d'émission atteinte (45 s)");
  EXPECT_EQ(tx_timeout_text(150), "TX coupé : durée maximale d'émission atteinte (2 min 30 s)");
}

}  // namespace
}  // namespace ondalink
