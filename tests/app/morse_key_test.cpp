#include "app/morse_key.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

using namespace std::chrono_literals;

TEST(MorseKey, TextsFollowOneAnotherUnderOneKeyWhichEndsWithTheLastOneAndTheSlack) {
  const SteadyTime t0{};
  MorseKey key;
  EXPECT_FALSE(key.holds(1));
  key.text_given(t0, 1s, 1);
  EXPECT_EQ(key.until(), t0 + kMorseKeySlack + 1s);
  key.text_given(t0 + 200ms, 2s, 1);  // sent after the first
  EXPECT_EQ(key.until(), t0 + kMorseKeySlack + 3s);
  EXPECT_FALSE(key.due(t0 + kMorseKeySlack + 3s - 1ms));
  EXPECT_TRUE(key.due(t0 + kMorseKeySlack + 3s));
  // The keyer nearly done: the slack counts from now.
  key.text_given(t0 + 3s + 400ms, 1s, 1);
  EXPECT_EQ(key.until(), t0 + 3s + 400ms + kMorseKeySlack + 1s);

  EXPECT_TRUE(key.holds(1));
  EXPECT_FALSE(key.holds(2)) << "another key or unkey since";
  key.text_given(t0 + 10s, 1s, 2);  // a new key: nothing carried over
  EXPECT_EQ(key.until(), t0 + 10s + kMorseKeySlack + 1s);
  key.forget();
  EXPECT_FALSE(key.holds(2));
  EXPECT_FALSE(key.due(t0 + 1h));
}

}  // namespace
}  // namespace ondalink
