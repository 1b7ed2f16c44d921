/*
 * Feeds App the events a radio link would deliver and checks how they change the state, the status
 * text and the need to draw. Events wait until take_messages() or begin_frame() applies them;
 * take_messages() also tells whether the picture now differs from the one last marked by
 * note_drawn(). Polled settings are ignored for a short time after a local change, so tests either
 * advance the manual clock past that or stay inside it on purpose. Status texts come through a
 * channel of their own, and end_frame() leaves behind the request or deadline for the next frame.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;

class AppEvents : public ::testing::Test {
 protected:
  // The two references below point into this object, so it has to be constructed first.
  AppWithLink link;
  App& app = link.app();
  RadioState& radio = test_support::radio_of(app);
};

TEST_F(AppEvents, PolledValuesAreHeldFor500msAfterALocalChangeMetersAndTransmitNever) {
  app.stamp_local_change();
  // One millisecond short of the limit: the polled frequency and level are ignored, since they may
  // predate the local change, while the meter passes at once.
  link.clock().advance(499ms);
  link.radio_sends(evt::Frequency{7'100'000});
  link.radio_sends(evt::Level{Level::AfGain, 200});
  link.radio_sends(evt::Meter{0x02, 120});
  app.begin_frame();
  EXPECT_EQ(radio.frequency, 14'074'000u);
  EXPECT_EQ(radio.level(Level::AfGain), 60);
  EXPECT_EQ(radio.s_meter, 120);

  // Now exactly 500 ms have passed, and that already counts as over: the same two values are
  // accepted, and the frequency reaches the copy of VFO 0 as well.
  link.clock().advance(1ms);
  link.radio_sends(evt::Frequency{7'100'000});
  link.radio_sends(evt::Level{Level::AfGain, 200});
  link.radio_sends(evt::Transmitting{false});
  app.begin_frame();
  EXPECT_EQ(radio.frequency, 7'100'000u);
  EXPECT_EQ(radio.frequency_a, 7'100'000u);
  EXPECT_EQ(radio.level(Level::AfGain), 200);
  EXPECT_FALSE(radio.ptt_active);
}

TEST_F(AppEvents, EveryEventOfAFrameIsAppliedInOrderWithOneStationRefresh) {
  // Step beyond the hold-off so that no event below is held back.
  link.clock().advance(1s);
  const auto refreshes_before = app.station_refreshes();
  // Two frequency changes fall into one frame. The later one, 7,200,000, must win, and the
  // stations are refreshed once for the frame rather than once per change.
  link.radio_sends(evt::Frequency{7'000'000});
  link.radio_sends(evt::ModeFilter{true, Mode::Lsb, 3});
  link.radio_sends(evt::Frequency{7'200'000});
  link.radio_sends(evt::Split{true});
  app.begin_frame();
  EXPECT_EQ(radio.frequency, 7'200'000u);
  EXPECT_EQ(radio.mode, Mode::Lsb);
  EXPECT_EQ(radio.mode_a, Mode::Lsb);
  EXPECT_EQ(radio.filter_a, 3);
  EXPECT_TRUE(radio.is_data_mode_a);
  EXPECT_TRUE(radio.split_active);
  EXPECT_EQ(app.station_refreshes(), refreshes_before + 1);

  app.begin_frame();
  EXPECT_EQ(app.station_refreshes(), refreshes_before + 1) << "no event, no refresh";

  link.radio_sends(evt::Frequency{7'200'000});
  app.begin_frame();
  EXPECT_EQ(app.station_refreshes(), refreshes_before + 1) << "the same frequency polled again";
}

TEST_F(AppEvents, OnlyEventsThatChangeThePictureCallForAFrame) {
  link.clock().advance(1s);
  // Marks the present state as drawn, the baseline that later changes are measured against.
  app.note_drawn();
  // The first two events repeat values already in the state, so applying them changes nothing on
  // screen.
  link.radio_sends(evt::Frequency{radio.frequency});
  link.radio_sends(evt::Level{Level::AfGain, radio.level(Level::AfGain)});
  link.radio_sends(evt::Meter{0x02, 3});  // S0 and no segment, as before
  EXPECT_FALSE(app.take_messages());

  link.radio_sends(evt::Meter{0x02, 130});  // S9 +5dB: the bar and the text change
  EXPECT_TRUE(app.take_messages());
  EXPECT_TRUE(app.meters_only_changed());
  // Adding 1 gives an int, and brace initialisation refuses to narrow it, hence the cast. Changes
  // pile up until note_drawn(): the meter change above has not been drawn yet, so together with
  // this level the answer is no longer meters only.
  link.radio_sends(evt::Level{Level::AfGain, static_cast<std::uint8_t>(radio.level(Level::AfGain) + 1)});
  EXPECT_TRUE(app.take_messages());
  EXPECT_FALSE(app.meters_only_changed()) << "a level joined the meter";
  app.note_drawn();
  link.radio_sends(evt::Meter{0x11, 200});  // a transmit meter, not shown while receiving
  EXPECT_FALSE(app.take_messages());
  // No event is queued here. The return value is true because keying alone changes which meters
  // are on display.
  app.toggle_ptt();  // the transmitter keyed: its meters are shown now
  EXPECT_TRUE(app.take_messages());
  app.note_drawn();
  // Step over the hold-off first, so that a recent local change cannot keep the level from being
  // applied.
  link.clock().advance(kLocalChangeHoldOff);
  link.radio_sends(evt::Level{Level::RfPower, 10});
  EXPECT_TRUE(app.take_messages()) << "levels are shown too";
}

TEST_F(AppEvents, AHeldFrequencyDoesNotRefreshTheStations) {
  // The stamp starts the hold-off and the clock does not move, so the frequency is ignored and
  // must not cause a station refresh either.
  app.stamp_local_change();
  const auto refreshes_before = app.station_refreshes();
  link.radio_sends(evt::Frequency{7'000'000});
  app.begin_frame();
  EXPECT_EQ(app.station_refreshes(), refreshes_before);
}

TEST_F(AppEvents, EachPolledEventSetsItsField) {
  // The levels and meters below each get a number of their own, so a value stored in the wrong
  // field shows up as a mismatch.
  link.clock().advance(1s);
  link.radio_sends(evt::Level{Level::RfGain, 1});
  link.radio_sends(evt::Level{Level::Squelch, 2});
  link.radio_sends(evt::Level{Level::RfPower, 3});
  link.radio_sends(evt::Level{Level::MicGain, 4});
  link.radio_sends(evt::Level{Level::CompLevel, 5});
  link.radio_sends(evt::Level{Level::MonitorLevel, 6});
  link.radio_sends(evt::Preamp{2});
  link.radio_sends(evt::Attenuator{true});
  link.radio_sends(evt::Agc{3});
  link.radio_sends(evt::Tuner{true});
  link.radio_sends(evt::Level{Level::UsbRxLevel, 7});
  link.radio_sends(evt::Level{Level::UsbTxLevel, 8});
  link.radio_sends(evt::Meter{0x11, 11});
  link.radio_sends(evt::Meter{0x12, 12});
  link.radio_sends(evt::Meter{0x13, 13});
  link.radio_sends(evt::Meter{0x14, 14});
  // Sent last on purpose: if an unknown meter number were written to one of the fields, 99 would
  // replace a value checked below.
  link.radio_sends(evt::Meter{0x15, 99});  // not a meter of ours
  app.begin_frame();
  EXPECT_EQ(radio.level(Level::RfGain), 1);
  EXPECT_EQ(radio.level(Level::Squelch), 2);
  EXPECT_EQ(radio.level(Level::RfPower), 3);
  EXPECT_EQ(radio.level(Level::MicGain), 4);
  EXPECT_EQ(radio.level(Level::CompLevel), 5);
  EXPECT_EQ(radio.level(Level::MonitorLevel), 6);
  EXPECT_EQ(radio.preamp, 2);
  EXPECT_TRUE(radio.attenuator);
  EXPECT_EQ(radio.agc, 3);
  EXPECT_TRUE(radio.tuner);
  EXPECT_EQ(radio.level(Level::UsbRxLevel), 7);
  EXPECT_EQ(radio.level(Level::UsbTxLevel), 8);
  EXPECT_EQ(radio.po_meter, 11);
  EXPECT_EQ(radio.swr_meter, 12);
  EXPECT_EQ(radio.alc_meter, 13);
  EXPECT_EQ(radio.comp_meter, 14);
  EXPECT_EQ(radio.s_meter, 0);
}

TEST_F(AppEvents, VfoEventShowsTheStoredValuesOfThatVfo) {
  link.clock().advance(1s);
  radio.frequency_b = 7'100'000;
  radio.mode_b = Mode::Cw;
  radio.filter_b = 2;
  radio.is_data_mode_b = true;
  // The event carries only which VFO is active. Frequency, mode, filter and data flag must come
  // from the _b copies set above.
  link.radio_sends(evt::Vfo{true});
  app.begin_frame();
  EXPECT_EQ(radio.active_vfo, 1);
  EXPECT_EQ(radio.frequency, 7'100'000u);
  EXPECT_EQ(radio.mode, Mode::Cw);
  EXPECT_EQ(radio.filter, 2);
  EXPECT_TRUE(radio.is_data_mode);

  // With VFO 1 active a polled frequency belongs to the _b copy; writing it to _a would spoil the
  // values the next swap brings back.
  link.radio_sends(evt::Frequency{7'050'000});
  app.begin_frame();
  EXPECT_EQ(radio.frequency_b, 7'050'000u) << "the active VFO's copy follows";
  EXPECT_EQ(radio.frequency_a, 14'074'000u);
}

TEST_F(AppEvents, StatusTextComesFirstOnePerFrameAndALostLinkOverwritesIt) {
  test_support::radio_of(app).auto_reconnect = false;  // no retry: the loss's own text stays
  // App gets the receiving end of a new channel, so the test decides which texts arrive and when.
  auto [status_tx, status_rx] = make_channel<std::string>();
  AppTestAccess::take_status_texts(app, std::move(status_rx));
  status_tx.send("premier");
  status_tx.send("second");
  app.begin_frame();
  EXPECT_EQ(app.status_text(), "premier");

  // The text "second" is still queued, so this frame meets both a text and a loss. The text is
  // applied first and the loss overwrites it.
  link.radio_sends(evt::LinkLost{"Liaison série perdue : Input/output error"});
  app.begin_frame();
  EXPECT_EQ(app.status_text(), "Liaison série perdue : Input/output error");
  EXPECT_FALSE(radio.connected);
  EXPECT_EQ(app.link(), nullptr);
  EXPECT_TRUE(link.link_stopped());

  // Were "second" merely postponed it would surface now. The loss staying in place shows that it
  // was used up in the frame before.
  app.begin_frame();
  EXPECT_EQ(app.status_text(), "Liaison série perdue : Input/output error")
      << "the link is gone, the status channel is not";
}

TEST_F(AppEvents, ALostLinkSurvivesAStatusTextOfTheSameFrameWhateverWokeTheLoop) {
  test_support::radio_of(app).auto_reconnect = false;  // no retry: the loss's own text stays
  auto [status_tx, status_rx] = make_channel<std::string>();
  AppTestAccess::take_status_texts(app, std::move(status_rx));
  app.begin_frame();
  app.note_drawn();

  // A repaint wakes the loop: the lost link is taken before the frame is drawn...
  link.radio_sends(evt::LinkLost{"Liaison série perdue : No such device"});
  // Here the loss is taken outside begin_frame(), so the rule that the loss is applied last within
  // a frame cannot protect it. App has to remember that its text has not been drawn yet.
  EXPECT_TRUE(app.take_messages());
  // ...and a download text arriving before that frame waits for the next one.
  status_tx.send("Téléchargement de la base EiBi (B26)...");
  app.begin_frame();
  app.note_drawn();
  EXPECT_EQ(app.status_text(), "Liaison série perdue : No such device");
  EXPECT_FALSE(radio.connected);
  // No event will wake the loop for the waiting text, so end_frame() must request the next frame
  // itself, or the text could stay unseen.
  app.end_frame();
  EXPECT_TRUE(link.repaint().take_request()) << "a status text still waits: another frame";

  app.begin_frame();
  EXPECT_EQ(app.status_text(), "Téléchargement de la base EiBi (B26)...");
  app.note_drawn();
  // The queue is empty and the last text is drawn, so nothing more asks for a frame and the loop
  // can rest.
  EXPECT_FALSE(app.take_messages());
}

TEST_F(AppEvents, TheNextMinuteAlwaysHasAFrame) {
  // The time is 12:05:45, so the next minute is 15 s away. end_frame() must set its deadline there
  // even though nothing else is happening.
  link.clock().set_utc(86'400 * 10 + 12 * 3600 + 5 * 60 + 45);
  app.begin_frame();
  app.note_drawn();
  app.end_frame();
  ASSERT_TRUE(link.repaint().deadline());
  EXPECT_EQ(*link.repaint().deadline(), link.clock().now() + 15s);

  link.clock().advance(15s);
  // Time and UTC are both set, so they agree on 12:06:00. No event is queued: the new minute alone
  // makes take_messages() return true.
  link.clock().set_utc(86'400 * 10 + 12 * 3600 + 6 * 60);
  EXPECT_TRUE(app.take_messages()) << "the UTC heading shows a new minute";
  link.radio_sends(evt::Meter{0x02, 0});
  app.begin_frame();
  app.note_drawn();
  EXPECT_FALSE(app.take_messages());
}

TEST_F(AppEvents, UtcTimeOfTheFrame) {
  // Whole days drop out of the result: three days plus 23:59:30 reads as 23:59.
  link.clock().set_utc(86'400 * 3 + 23 * 3600 + 59 * 60 + 30);
  const UtcTime utc = app.begin_frame();
  EXPECT_EQ(utc.hour, 23);
  EXPECT_EQ(utc.minute, 59);
  // In C++ the remainder of a negative number is negative, so without a lower limit -5 would give
  // negative seconds.
  EXPECT_EQ(utc_time_from_seconds(-5).seconds, 0) << "a clock before 1970 reads as 0";
}

}  // namespace
}  // namespace ondalink
