/*
 * Runs an App through its control methods and simulated key frames, checking two results side by
 * side: the RadioState that the interface shows and the commands that reached the link. Reading
 * the commands with sent() also empties the channel, so each check sees only what was queued since
 * the one before. Within a test the steps build on each other: frequency, step, VFO and PTT state
 * carry over from one call to the next, and so does the order in which the expected numbers were
 * worked out.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;
using Commands = std::vector<RadioCommand>;

// GoogleTest builds a new fixture for each test, so tests share neither radio state nor queued
// commands. The references app and radio point into link, which therefore has to stay declared
// before them.
class AppControls : public ::testing::Test {
 protected:
  AppWithLink link;
  App& app = link.app();
  RadioState& radio = app.radio;
};

TEST_F(AppControls, TuningClampsAndSendsNothingWhenItCannotMove) {
  // The live frequency and VFO A's copy are set together so that the starting state is consistent
  // while A is active.
  radio.frequency = radio.frequency_a = 30'000;
  // A step larger than the frequency itself: one Down asks for 30'000 - 1'000'000 = -970'000 Hz,
  // which clamps back to 30'000. Nothing has changed, so no command may go out.
  radio.vfo_step = 1'000'000;
  App::KeyInput down;
  down.down = true;
  app.over_frequency_display = true;
  app.handle_keys(down);
  EXPECT_EQ(radio.frequency, 30'000u);
  EXPECT_TRUE(link.sent().empty());

  app.set_frequency(-5);
  EXPECT_TRUE(link.sent().empty()) << "below zero clamps to 30 kHz, where it already is";
  app.set_frequency(80'000'000);
  EXPECT_EQ(radio.frequency, 74'800'000u);
  EXPECT_EQ(radio.frequency_a, 74'800'000u);
  EXPECT_EQ(link.sent(), Commands{cmd::SetFrequency{74'800'000}});
  // The pointer flag and the 1 MHz step are still in force, so Up asks for 75'800'000 Hz and is
  // clamped to the 74'800'000 already set.
  App::KeyInput up;
  up.up = true;
  app.handle_keys(up);
  EXPECT_TRUE(link.sent().empty());
}

TEST_F(AppControls, ModesFiltersAndBandsSendTheModeThenTheDataFlag) {
  // With the data flag on, every mode command below has to be followed by SetDataMode{true};
  // changing mode or filter must not lose the flag.
  radio.is_data_mode = radio.is_data_mode_a = true;
  app.select_mode(Mode::Usb);
  app.select_filter(3);
  app.tune_to(7'100'000, Mode::Lsb);
  // Filter 1 in the first command is the value in place before select_filter(3). After that the
  // filter stays at 3, even when tune_to() changes the mode to LSB, and the frequency goes out
  // ahead of the mode.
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
  // The swap makes B active, and the live fields must then show B's stored values.
  app.swap_vfo();
  EXPECT_EQ(radio.active_vfo, 1);
  EXPECT_EQ(radio.frequency, 7'100'000u);
  EXPECT_EQ(radio.mode, Mode::Cw);
  EXPECT_EQ(radio.filter, 2);
  EXPECT_TRUE(radio.is_data_mode);

  // B is the active VFO here, so A receives B's values. Copying in the fixed direction A to B
  // would leave frequency_a unchanged and fail the next check.
  app.equalize_vfo();
  EXPECT_EQ(radio.frequency_a, 7'100'000u);
  EXPECT_EQ(radio.mode_a, Mode::Cw);
  EXPECT_TRUE(radio.is_data_mode_a);
  EXPECT_EQ(radio.frequency, 7'100'000u);

  app.swap_vfo();
  EXPECT_EQ(radio.active_vfo, 0);
  // Each operation goes out as a single command, with no separate frequency or mode commands for
  // the values that changed locally.
  EXPECT_EQ(link.sent(), (Commands{cmd::SwapVfo{}, cmd::EqualizeVfo{}, cmd::SwapVfo{}}));
}

TEST_F(AppControls, SwitchesInvertAndSendTheirNewValue) {
  app.toggle_split();
  app.toggle_attenuator();
  app.toggle_tuner();
  app.select_preamp(2);
  app.select_agc(3);
  app.toggle_data_mode();
  // Reading the list here also empties it, so the later check on TX LOCK sees only what
  // toggle_tx_lock() might have sent.
  EXPECT_EQ(link.sent(), (Commands{cmd::SetSplit{true}, cmd::SetAttenuator{true}, cmd::SetTuner{true},
                                   cmd::SetPreamp{2}, cmd::SetAgc{3}, cmd::SetDataMode{true}}));
  EXPECT_TRUE(radio.is_data_mode_a);
  app.toggle_tx_lock();
  EXPECT_TRUE(radio.tx_lock);
  EXPECT_TRUE(link.sent().empty()) << "TX LOCK is local";
}

TEST_F(AppControls, TheKnobTurnsOneStepPerFivePointsAndCarriesTheRest) {
  // 12 points are two whole steps of 5 with 2 left over: two 10 Hz steps give 14'074'020. The next
  // drag of -3 brings the remainder to -1, too little for a step.
  app.drag_knob(12, 0);
  EXPECT_EQ(radio.frequency, 14'074'020u);
  EXPECT_FLOAT_EQ(app.knob_accumulator, 2);
  app.drag_knob(-3, 0);
  EXPECT_FLOAT_EQ(app.knob_accumulator, -1);
  EXPECT_EQ(radio.frequency, 14'074'020u);
  // The remainder of -1 and the 9 points downwards make -10, exactly two steps back with nothing
  // left over.
  app.drag_knob(0, 9);  // downwards lowers the frequency
  EXPECT_EQ(radio.frequency, 14'074'000u);
  EXPECT_FLOAT_EQ(app.knob_accumulator, 0);
  // The angle follows the raw points, not the steps taken, so it returns to zero with the total
  // movement.
  EXPECT_FLOAT_EQ(app.knob_angle, 0.05f * (12 - 3 - 9));
}

TEST_F(AppControls, ArrowsChangeTheStepFromWhereTheFrameStartedAndTuneByIt) {
  app.over_frequency_display = true;
  radio.vfo_step = 1'000;
  App::KeyInput both;
  // Were the two keys applied one after the other, the step would go up from 1'000 and back down
  // to 1'000. A result of 100 shows that Right starts from the value at the beginning of the
  // frame.
  both.left = both.right = true;
  app.handle_keys(both);
  EXPECT_EQ(radio.vfo_step, 100u) << "Right wins, from the step found at the start";

  radio.vfo_step = 1'000'000;
  App::KeyInput left;
  left.left = true;
  app.handle_keys(left);
  EXPECT_EQ(radio.vfo_step, 1'000'000u) << "nothing above 1 MHz";

  // Left does not alter a step of 5'000, yet Up in the same frame still tunes by it: 14'074'000 +
  // 5'000.
  radio.vfo_step = 5'000;
  App::KeyInput custom;
  custom.left = custom.up = true;
  app.handle_keys(custom);
  EXPECT_EQ(radio.vfo_step, 5'000u);
  EXPECT_EQ(radio.frequency, 14'079'000u);

  App::KeyInput wheel_back;
  wheel_back.wheel = -1.0f;
  app.handle_keys(wheel_back);
  EXPECT_EQ(radio.frequency, 14'074'000u);

  app.over_frequency_display = false;
  App::KeyInput elsewhere;
  elsewhere.wheel = 3.0f;
  elsewhere.up = true;
  app.handle_keys(elsewhere);
  EXPECT_EQ(radio.frequency, 14'074'000u);
}

// If the arrow were accepted as well as the wheel, the frequency would end at 14'074'020.
TEST_F(AppControls, KeysWaitForAFocusedTextFieldButTheWheelDoesNot) {
  app.over_frequency_display = true;
  App::KeyInput typing;
  typing.keyboard_free = false;
  typing.space_presses = 1;
  typing.up = true;
  typing.wheel = 1.0f;
  app.handle_keys(typing);
  EXPECT_FALSE(radio.ptt_active);
  EXPECT_EQ(radio.frequency, 14'074'010u) << "one wheel step, no arrow";
}

// One frame of Space and window input, with the PTT state expected once handle_keys() has
// processed it. The count of presses may exceed one when the key repeats.
struct SpaceFrame {
  int presses;
  bool released;
  bool in_window;
  bool focused;
  bool ptt_after;
};

// Feeds the frames in order without resetting the App or reading its commands, so PTT carries over
// from one call to the next and the caller can check the commands of the whole sequence.
void play(App& app, std::initializer_list<SpaceFrame> frames) {
  int n = 0;
  for (const SpaceFrame& f : frames) {
    App::KeyInput input;
    input.space_presses = f.presses;
    input.space_released = f.released;
    input.pointer_in_window = f.in_window;
    input.window_focused = f.focused;
    app.handle_keys(input);
    EXPECT_EQ(app.radio.ptt_active, f.ptt_after) << "frame " << n;
    ++n;
  }
}

TEST_F(AppControls, SpaceKeysWhileHeldAndAlwaysUnkeysWhenLetGo) {
  // Frames with further presses leave the transmitter keyed instead of toggling it; only the
  // release in the last frame sends the second command.
  play(app, {{1, false, true, true, true}, {2, false, true, true, true}, {1, false, true, true, true},
             {0, true, true, true, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}})) << "auto-repeat changes nothing";

  play(app, {{1, false, true, true, true}, {0, true, false, true, false}});
  EXPECT_EQ(link.sent().size(), 2u) << "released with the pointer outside the window: unkeyed all the same";

  // No release is reported in the second frame; the loss of focus alone has to unkey.
  play(app, {{1, false, true, true, true}, {0, false, true, false, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}})) << "the window lost the keyboard";

  play(app, {{1, false, false, true, false}});
  EXPECT_TRUE(link.sent().empty()) << "a press needs the pointer over the window";
}

TEST_F(AppControls, WithTxLockEverySpaceFrameToggles) {
  radio.tx_lock = true;
  // A frame with presses toggles once, whatever their number. Three toggles would also end
  // unkeyed, so it is the command list that tells them apart. Neither a release nor a loss of
  // focus unkeys in this mode.
  play(app, {{1, false, true, true, true}, {0, true, true, true, true}, {3, false, true, true, false},
             {1, false, true, true, true}, {0, false, true, false, true}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}, cmd::SetPtt{true}}));
}

TEST_F(AppControls, TheTransmitButtonTogglesAndStaysUntilClickedAgain) {
  app.toggle_ptt();
  // No Space press came before this release; the transmission started by toggle_ptt() ends all the
  // same.
  play(app, {{0, true, true, true, false}});
  EXPECT_EQ(link.sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}))
      << "a Space release unkeys whatever keyed the transmitter";
}

}  // namespace
}  // namespace ondalink
