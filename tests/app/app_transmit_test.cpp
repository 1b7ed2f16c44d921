#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;
using Commands = std::vector<RadioCommand>;

// The time-out itself runs on the link thread (the link's own tests); the window
// says why the transmitter went off and lets go of Space's key.
TEST(TxTimeout, TheLinksCutIsSaidAndReleasesTheKey) {
  const struct {
    evt::TransmitStopped stopped;
    std::string text;
  } cases[] = {
      {{evt::TransmitStopped::Why::Timeout, 180}, tx_timeout_text(180)},
      {{evt::TransmitStopped::Why::Unexpected, 0}, std::string(kUnexpectedTxText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    AppWithLink link;
    App& app = link.app();
    App::KeyInput press;
    press.events = {{Key::Space, KeyAction::Press}};
    app.handle_keys(press);
    ASSERT_EQ(link.sent(), Commands{cmd::SetPtt{true}});
    link.radio_sends(c.stopped);
    app.begin_frame();
    EXPECT_EQ(app.status_text(), c.text);
  }
}

// A reading the radio gave before the key reaches the window after it: the
// button's next press must still unkey.
TEST(TransmitButton, TogglesOnWhatWasAskedNotOnAStaleReport) {
  AppWithLink link;
  App& app = link.app();
  test_support::radio_of(app).tx_lock = true;
  app.toggle_ptt();
  link.radio_sends(evt::Transmitting{false});
  app.begin_frame();
  EXPECT_TRUE(app.radio().ptt_active);
  app.toggle_ptt();
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}));
  EXPECT_FALSE(app.transmit().keyed);
}

// Back in the window with Space still held, the window system reports the held
// key's repeats as a new press: only a release and a real press key again.
TEST(SpaceKey, HeldThroughALossOfFocusItDoesNotKeyAgain) {
  AppWithLink link;
  App& app = link.app();
  const auto input = [](std::vector<KeyEvent> events, bool focused) {
    App::KeyInput in;
    in.events = std::move(events);
    in.window_focused = focused;
    return in;
  };
  app.handle_keys(input({{Key::Space, KeyAction::Press}}, true));
  app.handle_keys(input({}, false));
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}));
  app.handle_keys(input({{Key::Space, KeyAction::Press}, {Key::Space, KeyAction::Repeat}}, true));
  EXPECT_EQ(link.sent(), Commands{}) << "no fresh press";
  app.handle_keys(input({{Key::Space, KeyAction::Release}, {Key::Space, KeyAction::Press}}, true));
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}}));
}

TEST(TxTimeout, TheStatusTextNamesTheLimit) {
  EXPECT_EQ(tx_timeout_text(180), "TX coupé : durée maximale d'émission atteinte (3 min)");
  EXPECT_EQ(tx_timeout_text(45), "TX coupé : durée maximale d'émission atteinte (45 s)");
  EXPECT_EQ(tx_timeout_text(150), "TX coupé : durée maximale d'émission atteinte (2 min 30 s)");
}

}  // namespace
}  // namespace ondalink
