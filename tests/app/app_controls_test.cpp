/*
 * Calls App's controls the way the window would, through direct calls or one KeyInput per frame,
 * and compares the resulting state with the commands handed to the link. Each call to sent()
 * returns what has gathered since the previous call and empties it, so every check sees only the
 * actions after the last one. The live fields of the radio state, such as frequency, are mirrored
 * in a copy for the active VFO, and the tests look at both. The Space tests replay short runs of
 * frames, because keying depends on what happened in earlier ones.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;
using Commands = std::vector<RadioCommand>;

constexpr KeyEvent kSpaceDown{Key::Space, KeyAction::Press};
constexpr KeyEvent kSpaceRepeat{Key::Space, KeyAction::Repeat};
constexpr KeyEvent kSpaceUp{Key::Space, KeyAction::Release};

// Fills in the events only. The other fields keep defaults under which the keyboard is free and
// the wheel is still.
App::KeyInput keys(std::initializer_list<KeyEvent> events) {
  App::KeyInput input;
  input.events = events;
  return input;
}
KeyEvent press(Key key) { return {key, KeyAction::Press}; }

class AppControls : public ::testing::Test {
 protected:
  // app and radio are references into link, so link must be declared, and therefore built, before
  // them.
  AppWithLink link;
  App& app = link.app();
  RadioState& radio = test_support::radio_of(app);
};

TEST_F(AppControls, TuningClampsAndSendsNothingWhenItCannotMove) {
  radio.frequency = radio.frequency_a = 30'000;
  // One step down from 30,000 Hz would be far below zero. It clamps back to 30,000, and as nothing
  // moved, no command is sent.
  radio.vfo_step = 1'000'000;
  // Arrows and wheel tune only while the pointer is over the frequency display, so tests of them
  // switch this on first.
  app.set_over_frequency_display(true);
  app.handle_keys(keys({press(Key::Down)}));
  EXPECT_EQ(radio.frequency, 30'000u);
  EXPECT_TRUE(link.sent().empty());

  app.set_frequency(-5);
  EXPECT_TRUE(link.sent().empty()) << "below zero clamps to 30 kHz, where it already is";
  // The upper limit is 74,800,000 Hz. The clamped value is both stored and sent, and the Up press
  // after it is silent again because the radio already stands at the limit.
  app.set_frequency(80'000'000);
  EXPECT_EQ(radio.frequency, 74'800'000u);
  EXPECT_EQ(radio.frequency_a, 74'800'000u);
  EXPECT_EQ(link.sent(), Commands{cmd::SetFrequency{74'800'000}});
  app.handle_keys(keys({press(Key::Up)}));
  EXPECT_TRUE(link.sent().empty());
}

TEST_F(AppControls, ModesFiltersAndBandsSendTheModeThenTheDataFlag) {
  radio.is_data_mode = radio.is_data_mode_a = true;
  app.select_mode(Mode::Usb);
  app.select_filter(3);
  app.tune_to(7'100'000, Mode::Lsb);
  // Each mode command is followed by the data flag, even when only the filter changed. The filter
  // 3 picked in between is carried into the LSB command of tune_to, whose frequency goes out
  // first.
  EXPECT_EQ(link.sent(), (Commands{cmd::SetMode{Mode::Usb, 1}, cmd::SetDataMode{true}, cmd::SetMode{Mode::Usb, 3},
                                   cmd::SetDataMode{true}, cmd::SetFrequency{7'100'000}, cmd::SetMode{Mode::Lsb, 3},
                                   cmd::SetDataMode{true}}));
  EXPECT_EQ(radio.mode_a, Mode::Lsb);
  EXPECT_EQ(radio.filter_a, 3);
  EXPECT_EQ(radio.frequency_a, 7'100'000u);
}

TEST_F(AppControls, SwapAndEqualizeFollowTheActiveVfo) {
  radio.frequency_b = 7'100'000;
  radio.mode_b = Mode::Cw;
  radio.filter_b = 2;
  radio.is_data_mode_b = true;
  // VFO 0 is active at the start, so the swap loads the live fields from the _b copies set above.
  app.swap_vfo();
  EXPECT_EQ(radio.active_vfo, 1);
  EXPECT_EQ(radio.frequency, 7'100'000u);
  EXPECT_EQ(radio.mode, Mode::Cw);
  EXPECT_EQ(radio.filter, 2);
  EXPECT_TRUE(radio.is_data_mode);

  // Equalizing copies from the active VFO to the other one. VFO 1 is active here, so the _a fields
  // change and the live values stay.
  app.equalize_vfo();
  EXPECT_EQ(radio.frequency_a, 7'100'000u);
  EXPECT_EQ(radio.mode_a, Mode::Cw);
  EXPECT_TRUE(radio.is_data_mode_a);
  EXPECT_EQ(radio.frequency, 7'100'000u);

  app.swap_vfo();
  EXPECT_EQ(radio.active_vfo, 0);
  // One command per action: no frequency or mode command accompanies a swap or an equalize.
  EXPECT_EQ(link.sent(), (Commands{cmd::SwapVfo{}, cmd::EqualizeVfo{}, cmd::SwapVfo{}}));
}

TEST_F(AppControls, SwitchesInvertAndSendTheirNewValue) {
  app.toggle_split();
  app.toggle_attenuator();
  app.toggle_tuner();
  app.select_preamp(2);
  app.select_agc(3);
  app.toggle_data_mode();
  EXPECT_EQ(link.sent(), (Commands{cmd::SetSplit{true}, cmd::SetAttenuator{true}, cmd::SetTuner{true},
                                   cmd::SetPreamp{2}, cmd::SetAgc{3}, cmd::SetDataMode{true}}));
  EXPECT_TRUE(radio.is_data_mode_a);
  app.toggle_tx_lock();
  EXPECT_TRUE(radio.tx_lock);
  EXPECT_TRUE(link.sent().empty()) << "TX LOCK is local";
}

// Traced with the 10 Hz step: 12 points make two steps (+20 Hz) and leave 2. Then -3 brings the
// rest to -1, which is no step. Dragging down by 9 gives -10, two steps back to 14,074,000 with
// nothing left. The angle adds up the same points at 0.05 each and returns to 0.
TEST_F(AppControls, TheKnobTurnsOneStepPerFivePointsAndCarriesTheRest) {
  app.drag_knob(12, 0);
  EXPECT_EQ(radio.frequency, 14'074'020u);
  EXPECT_FLOAT_EQ(app.knob_accumulator(), 2);
  app.drag_knob(-3, 0);
  EXPECT_FLOAT_EQ(app.knob_accumulator(), -1);
  EXPECT_EQ(radio.frequency, 14'074'020u);
  app.drag_knob(0, 9);  // downwards lowers the frequency
  EXPECT_EQ(radio.frequency, 14'074'000u);
  EXPECT_FLOAT_EQ(app.knob_accumulator(), 0);
  EXPECT_FLOAT_EQ(app.knob_angle(), 0.05f * (12 - 3 - 9));
}

TEST_F(AppControls, EveryArrowPressCountsInOrderAutoRepeatIncluded) {
  app.set_over_frequency_display(true);
  radio.vfo_step = 1'000;
  // Left makes the step ten times larger and Right ten times smaller: 1,000 becomes 10,000, then
  // 1,000, then 100. Counting each key once per frame would end at 1,000.
  app.handle_keys(keys({press(Key::Left), press(Key::Right), press(Key::Right)}));
  EXPECT_EQ(radio.vfo_step, 100u);

  radio.vfo_step = 1'000'000;
  app.handle_keys(keys({press(Key::Left)}));
  EXPECT_EQ(radio.vfo_step, 1'000'000u) << "nothing above 1 MHz";

  radio.vfo_step = 100;
  // A press and two repeats are three steps of 100 Hz. The release in the next call adds nothing,
  // so only Down counts there.
  app.handle_keys(keys({press(Key::Up), {Key::Up, KeyAction::Repeat}, {Key::Up, KeyAction::Repeat}}));
  EXPECT_EQ(radio.frequency, 14'074'300u) << "holding Up keeps tuning";
  app.handle_keys(keys({{Key::Up, KeyAction::Release}, press(Key::Down)}));
  EXPECT_EQ(radio.frequency, 14'074'200u);

  radio.vfo_step = 5'000;
  // 5,000 is not one of the powers of ten that Left and Right walk through, so Left is ignored
  // while Up still tunes by the full 5,000.
  app.handle_keys(keys({press(Key::Left), press(Key::Up)}));
  EXPECT_EQ(radio.vfo_step, 5'000u) << "a custom step has no neighbours";
  EXPECT_EQ(radio.frequency, 14'079'200u);

  App::KeyInput wheel_back;
  wheel_back.wheel = -1.0f;
  app.handle_keys(wheel_back);
  EXPECT_EQ(radio.frequency, 14'074'200u);

  app.set_over_frequency_display(false);
  // Away from the display neither the arrow nor the three wheel steps may move the frequency.
  App::KeyInput elsewhere = keys({press(Key::Up)});
  elsewhere.wheel = 3.0f;
  app.handle_keys(elsewhere);
  EXPECT_EQ(radio.frequency, 14'074'200u);
}

TEST_F(AppControls, KeysWaitForAFocusedTextFieldButTheWheelDoesNot) {
  app.set_over_frequency_display(true);
  App::KeyInput typing = keys({kSpaceDown, press(Key::Up)});
  typing.keyboard_free = false;
  typing.wheel = 1.0f;
  app.handle_keys(typing);
  EXPECT_FALSE(radio.ptt_active);
  EXPECT_EQ(radio.frequency, 14'074'010u) << "one wheel step, no arrow";
}

// One frame of Space input and where the transmitter must stand after it.
struct SpaceFrame {
  // The tables fill these fields by position: events, pointer in window, focus, expected PTT. The
  // three flags share a type, so swapping two still compiles and quietly tests something else.
  std::vector<KeyEvent> events;
  bool in_window = true;
  bool focused = true;
  bool ptt_after = false;
};

void play(App& app, std::initializer_list<SpaceFrame> frames) {
  int n = 0;
  for (const SpaceFrame& f : frames) {
    App::KeyInput input;
    input.events = f.events;
    input.pointer_in_window = f.in_window;
    input.window_focused = f.focused;
    app.handle_keys(input);
    // Checked after each frame rather than at the end, so a transmitter that is keyed one frame
    // too long is noticed.
    EXPECT_EQ(app.radio().ptt_active, f.ptt_after) << "frame " << n;
    ++n;
  }
}

TEST_F(AppControls, SpaceKeysWhileHeldAndAlwaysUnkeysWhenLetGo) {
  struct Case {
    const char* what;
    bool tx_lock;
    std::vector<SpaceFrame> frames;
    Commands expected;
  };
  // Without TX LOCK a press needs pointer and focus, but a release or a loss of focus unkeys
  // wherever the pointer is. With TX LOCK only fresh presses count. In the four-frame case the
  // first press keys, the release does nothing, the next press unkeys, and the last frame holds
  // two presses: on and off again, four commands in all.
  const Case cases[] = {
      {"held, auto-repeat changes nothing", false,
       {{{kSpaceDown}, true, true, true}, {{kSpaceRepeat, kSpaceRepeat}, true, true, true}, {{kSpaceUp}, true, true, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}}},
      {"a tap inside one frame keys, then unkeys", false,
       {{{kSpaceDown, kSpaceUp}, true, true, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}}},
      {"released with the pointer outside the window", false,
       {{{kSpaceDown}, true, true, true}, {{kSpaceUp}, false, true, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}}},
      {"the window loses the keyboard while Space is down", false,
       {{{kSpaceDown}, true, true, true}, {{}, true, false, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}}},
      {"a press needs the pointer over the window", false, {{{kSpaceDown}, false, true, false}}, {}},
      {"a press needs the window to have the keyboard", false, {{{kSpaceDown}, true, false, false}}, {}},
      {"TX LOCK: each fresh press toggles, the release and auto-repeat do not", true,
       {{{kSpaceDown}, true, true, true},
        {{kSpaceRepeat, kSpaceRepeat, kSpaceUp}, true, true, true},
        {{kSpaceDown, kSpaceUp}, true, true, false},
        {{kSpaceDown, kSpaceUp, kSpaceDown, kSpaceUp}, true, true, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}, cmd::SetPtt{true}, cmd::SetPtt{false}}},
      {"TX LOCK: losing the keyboard keeps the toggle", true,
       {{{kSpaceDown}, true, true, true}, {{}, true, false, true}, {{kSpaceDown}, true, true, false}},
       {cmd::SetPtt{true}, cmd::SetPtt{false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    radio.tx_lock = c.tx_lock;
    for (const SpaceFrame& f : c.frames) play(app, {f});
    EXPECT_EQ(link.sent(), c.expected);
    // The cases share one App, and some end with Space still down or the transmitter keyed.
    // Letting go of Space, toggling off if needed and emptying sent() gives the next case a clean
    // start.
    app.handle_keys(keys({kSpaceUp}));
    if (app.transmit().keyed) app.toggle_ptt();
    link.sent();
  }
}

TEST_F(AppControls, AStaleReportDoesNotHideASpaceKeyedTransmitter) {
  // Take whatever is already waiting, so the report sent below is the one under test.
  app.take_messages();
  play(app, {{{kSpaceDown}, true, true, true}});
  link.radio_sends(evt::Transmitting{false});  // answered before the key went out
  app.take_messages();
  EXPECT_TRUE(radio.ptt_active) << "a reading from before the key says nothing of now";
  play(app, {{{}, true, false, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}})) << "focus lost: unkeyed all the same";

  // Events apply in order: the release finds nothing keyed, then the press keys, so the frame ends
  // transmitting. This round covers the release, where the first covered the loss of focus.
  play(app, {{{kSpaceUp, kSpaceDown}, true, true, true}});
  link.radio_sends(evt::Transmitting{false});
  app.take_messages();
  play(app, {{{kSpaceUp}, true, true, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}})) << "released: unkeyed all the same";
}

TEST_F(AppControls, TheTransmitButtonTogglesAndStaysUntilClickedAgain) {
  app.toggle_ptt();
  play(app, {{{kSpaceUp}, true, true, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}))
      << "a Space release unkeys whatever keyed the transmitter";
}

TEST_F(AppControls, NothingKeysWhileDisconnected) {
  // Only the flag is cleared and the link stays in place, so an empty sent() shows that the flag
  // itself holds back the button, Space, and Space under TX LOCK.
  radio.connected = false;
  app.toggle_ptt();
  play(app, {{{kSpaceDown}, true, true, false}, {{kSpaceUp}, true, true, false}});
  radio.tx_lock = true;
  play(app, {{{kSpaceDown}, true, true, false}});
  EXPECT_TRUE(link.sent().empty());
}

}  // namespace
}  // namespace ondalink
