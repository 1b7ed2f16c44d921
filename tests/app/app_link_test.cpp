/*
 * Checks what an App sends over its link and how it takes the link's end, with the fixture's
 * channels standing in for a worker. Commands given to send() arrive in the list that sent()
 * empties, and events queued by the test take effect in begin_frame(). The link ends by
 * disconnect, by a vanished worker or by the exit hook.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using test_support::AppWithLink;

TEST(AppLink, ChangesWhileDisconnectedStayLocal) {
  AppWithLink link;
  App& app = link.app();
  test_support::radio_of(app).connected = false;
  app.stamp_local_change();
  app.send(cmd::SetLevel{Level::AfGain, 10});
  EXPECT_TRUE(link.sent().empty());

  test_support::radio_of(app).connected = true;
  app.send(cmd::SetLevel{Level::AfGain, 10});
  const auto sent = link.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (RadioCommand{cmd::SetLevel{Level::AfGain, 10}}));
}

TEST(AppLink, DisconnectWhileTransmittingUnkeysFirstThenStopsTheLink) {
  AppWithLink link;
  App& app = link.app();
  test_support::radio_of(app).ptt_active = true;
  app.disconnect();
  const auto sent = link.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], RadioCommand{cmd::SetPtt{false}});
  EXPECT_EQ(sent[1], RadioCommand{cmd::Disconnect{}});
  EXPECT_TRUE(link.link_stopped());
  EXPECT_FALSE(app.radio().connected);
  EXPECT_EQ(app.link(), nullptr);
}

// The reading is queued before the channel closes, so one begin_frame() must take the waiting
// events first and only then declare the link lost: s_meter is 100 and `connected` false after the
// same frame.
TEST(AppLink, AWorkerThatEndsSilentlyIsALostLink) {
  AppWithLink link;
  App& app = link.app();
  test_support::radio_of(app).auto_reconnect = false;  // no retry: the loss's own text stays
  link.radio_sends(evt::Meter{0x02, 100});
  link.worker_vanishes();
  app.begin_frame();
  EXPECT_EQ(app.radio().s_meter, 100) << "what it said before still counts";
  EXPECT_FALSE(app.radio().connected);
  EXPECT_EQ(app.status_text(), "Liaison série perdue : la liaison s'est arrêtée");
}

TEST(AppLink, ExitHookDisconnects) {
  AppWithLink link;
  App& app = link.app();
  test_support::radio_of(app).ptt_active = true;
  app.on_exit();
  const auto sent = link.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], RadioCommand{cmd::SetPtt{false}});
  EXPECT_FALSE(app.radio().connected);
}

}  // namespace
}  // namespace ondalink
