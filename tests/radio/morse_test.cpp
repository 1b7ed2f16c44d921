/*
 * Checks Morse timing, the mapping between keyer levels and words a minute, and the preparing of
 * text for the keyer.
 */
#include "radio/morse.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

using namespace std::chrono_literals;

TEST(Morse, ParisWithItsWordGapIsFiftyDitsWhateverTheSpeed) {
  // The definition of a speed: PARIS sent N times a minute is N words a minute.
  EXPECT_EQ(morse_duration("PARIS ", 12), 5000ms);
  // A dit lasts 1200 / wpm ms: 50 ms at 24, and two words of 50 dits make 5000 ms.
  EXPECT_EQ(morse_duration("PARIS PARIS ", 24), 5000ms);
  EXPECT_EQ(morse_duration("E", 20), 60ms);
  EXPECT_EQ(morse_duration("EE", 20), 5 * 60ms);  // dit, three between, dit
  EXPECT_EQ(morse_duration("", 20), 0ms);
}

TEST(Morse, TheKeyerSpeedLevelRunsFromSixToFortyEightWordsAMinute) {
  EXPECT_EQ(keyer_wpm(0), 6);
  EXPECT_EQ(keyer_wpm(255), 48);
  // Levels are finer than speeds, so each whole speed must survive the way to a level and back.
  for (int wpm = kMinKeyerWpm; wpm <= kMaxKeyerWpm; ++wpm) EXPECT_EQ(keyer_wpm(keyer_level(wpm)), wpm) << wpm;
  // Speeds outside 6 to 48 are clamped to the end levels.
  EXPECT_EQ(keyer_level(2), 0);
  EXPECT_EQ(keyer_level(60), 255);
}

TEST(Morse, OnlyWhatTheKeyerSendsIsTakenAndLongTextsGoInThirtyCharacterFrames) {
  EXPECT_EQ(keyer_text("cq de f4xyz/p k"), "CQ DE F4XYZ/P K");
  for (const char* refused : {"CQ\n", "73!", "é", "CQ\tDE", "\x80"}) EXPECT_FALSE(keyer_text(refused)) << refused;

  const std::string text(65, 'E');
  const auto frames = morse_frames(text);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].size(), 30u);
  EXPECT_EQ(frames[2].size(), 5u);
  EXPECT_TRUE(morse_frames("").empty());
}

}  // namespace
}  // namespace ondalink
