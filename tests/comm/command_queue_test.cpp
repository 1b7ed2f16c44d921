/*
 * Checks the order in which waiting commands reach the radio. Commands are pushed as the interface
 * asks for them and popped as the line can take them, and in between the queue reorders, merges
 * and cancels. An unkey goes to the front and removes the keys and keyer texts waiting before it,
 * while a set command replaces an earlier one of its kind unless a barrier lies between them.
 */
#include "comm/command_queue.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ondalink {
namespace {

using Commands = std::vector<RadioCommand>;

// Pushes the whole list before the first pop, so that merging has a full backlog to work on.
// Popping between pushes would empty the queue and leave nothing to merge with.
Commands after_pushing(const Commands& pushed) {
  CommandQueue queue;
  for (const RadioCommand& c : pushed) queue.push(c);
  Commands out;
  while (auto c = queue.pop()) out.push_back(*c);
  return out;
}

TEST(CommandQueue, UnkeysGoFirstAndSetCommandsKeepOnlyTheirLatestValue) {
  struct Case {
    const char* what;
    Commands pushed;
    Commands written;
  };
  // A merged command keeps the place of the earliest one but takes the latest value: frequency 1,
  // level 9, frequency 2, frequency 3 comes out as frequency 3, level 9. A VFO change is a barrier
  // because the same frequency command means another VFO after it, and two swaps stay two since
  // dropping one would change the result.
  const Case cases[] = {
      {"an unkey overtakes a backlog",
       {cmd::SetFrequency{1}, cmd::SetLevel{Level::AfGain, 2}, cmd::SetPtt{false}},
       {cmd::SetPtt{false}, cmd::SetFrequency{1}, cmd::SetLevel{Level::AfGain, 2}}},
      {"an unkey cancels a key still waiting",
       {cmd::SetPtt{true}, cmd::SetFrequency{1}, cmd::SetPtt{false}},
       {cmd::SetPtt{false}, cmd::SetFrequency{1}}},
      {"a key after the unkey stays after it",
       {cmd::SetFrequency{1}, cmd::SetPtt{false}, cmd::SetPtt{true}},
       {cmd::SetPtt{false}, cmd::SetFrequency{1}, cmd::SetPtt{true}}},
      {"an unkey cancels the keyer's texts still waiting",
       {cmd::SetPtt{true}, cmd::morse_frame_command("CQ"), cmd::SetFrequency{1}, cmd::morse_frame_command("DE"),
        cmd::SetPtt{false}},
       {cmd::SetPtt{false}, cmd::SetFrequency{1}}},
      {"the keyer's texts follow one another, none replacing another",
       {cmd::morse_frame_command("CQ"), cmd::SetLevel{Level::AfGain, 1}, cmd::morse_frame_command("DE")},
       {cmd::morse_frame_command("CQ"), cmd::SetLevel{Level::AfGain, 1}, cmd::morse_frame_command("DE")}},
      {"a wheel stream keeps one frequency, in its place",
       {cmd::SetFrequency{1}, cmd::SetLevel{Level::AfGain, 9}, cmd::SetFrequency{2}, cmd::SetFrequency{3}},
       {cmd::SetFrequency{3}, cmd::SetLevel{Level::AfGain, 9}}},
      {"each level on its own",
       {cmd::SetLevel{Level::AfGain, 1}, cmd::SetLevel{Level::RfGain, 2}, cmd::SetLevel{Level::AfGain, 3}},
       {cmd::SetLevel{Level::AfGain, 3}, cmd::SetLevel{Level::RfGain, 2}}},
      {"mode and data flag merge pairwise",
       {cmd::SetMode{Mode::Usb, 1}, cmd::SetDataMode{false}, cmd::SetMode{Mode::Lsb, 3}, cmd::SetDataMode{true}},
       {cmd::SetMode{Mode::Lsb, 3}, cmd::SetDataMode{true}}},
      {"nothing merges across a VFO change",
       {cmd::SetFrequency{1}, cmd::SelectVfo{true}, cmd::SetFrequency{2}, cmd::SwapVfo{}, cmd::SwapVfo{},
        cmd::SetFrequency{3}},
       {cmd::SetFrequency{1}, cmd::SelectVfo{true}, cmd::SetFrequency{2}, cmd::SwapVfo{}, cmd::SwapVfo{},
        cmd::SetFrequency{3}}},
      {"nothing merges across a Disconnect",
       {cmd::SetLevel{Level::AfGain, 1}, cmd::Disconnect{}, cmd::SetLevel{Level::AfGain, 2}},
       {cmd::SetLevel{Level::AfGain, 1}, cmd::Disconnect{}, cmd::SetLevel{Level::AfGain, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(after_pushing(c.pushed), c.written) << c.what;
  }
}

}  // namespace
}  // namespace ondalink
