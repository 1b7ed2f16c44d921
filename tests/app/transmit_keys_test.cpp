// The Space bar's push-to-talk on its own, with the transmitter recorded by the
// part itself: what each key event asks for, as the window carries it out.
#include "app/transmit_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ondalink {
namespace {

using Ask = TransmitKeys::Ask;

constexpr KeyEvent kPress{Key::Space, KeyAction::Press};
constexpr KeyEvent kRepeat{Key::Space, KeyAction::Repeat};
constexpr KeyEvent kRelease{Key::Space, KeyAction::Release};

// One step: a key event, or the frame's end with the window focused or not.
struct Step {
  std::optional<KeyEvent> event;
  bool focused = true;
  Ask expected;
};

// Carries out what is asked, as the window does.
void carry_out(TransmitKeys& keys, Ask ask) {
  if (ask == Ask::Key) keys.record(true, KeySource::Space);
  if (ask == Ask::Unkey) keys.record(false, KeySource::Button);
  if (ask == Ask::Toggle) keys.record(keys.button_keys(), KeySource::Button);
}

TEST(TransmitKeys, SpaceAsksAsTheOperatorMeans) {
  struct Case {
    std::string name;
    bool tx_lock;
    std::vector<Step> steps;
    bool keyed_after;
  };
  const std::vector<Case> cases = {
      {"held, repeated, let go", false,
       {{kPress, true, Ask::Key}, {kRepeat, true, Ask::Nothing}, {kRelease, true, Ask::Unkey}}, false},
      {"focus lost while held unkeys once", false,
       {{kPress, true, Ask::Key}, {std::nullopt, false, Ask::Unkey}, {std::nullopt, false, Ask::Nothing}}, false},
      {"back in the window, the held key's report is no press", false,
       {{kPress, true, Ask::Key}, {std::nullopt, false, Ask::Unkey}, {kPress, true, Ask::Nothing}}, false},
      {"a release after focus came back lets a fresh press key", false,
       {{kPress, true, Ask::Key}, {std::nullopt, false, Ask::Unkey}, {kRelease, true, Ask::Nothing},
        {kPress, true, Ask::Key}},
       true},
      {"TX LOCK: each press toggles, releases do nothing", true,
       {{kPress, true, Ask::Toggle}, {kRelease, true, Ask::Nothing}, {kPress, true, Ask::Toggle},
        {kRelease, true, Ask::Nothing}},
       false},
      {"TX LOCK: focus lost keeps the toggled key", true,
       {{kPress, true, Ask::Toggle}, {std::nullopt, false, Ask::Nothing}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransmitKeys keys;
    for (const Step& step : c.steps) {
      const TransmitKeys::SpaceContext context{true, c.tx_lock, false};
      const Ask ask = step.event ? keys.space_event(*step.event, context) : keys.window_focus(step.focused, context);
      EXPECT_EQ(ask, step.expected);
      carry_out(keys, ask);
    }
    EXPECT_EQ(keys.keyed(), c.keyed_after);
  }
}

TEST(TransmitKeys, ASpaceReleaseUnkeysWhateverKeyedAndWhereverThePointerIs) {
  TransmitKeys keys;
  keys.record(true, KeySource::Client);
  const TransmitKeys::SpaceContext pointer_away{false, false, false};
  EXPECT_EQ(keys.space_event(kPress, pointer_away), Ask::Nothing);
  EXPECT_EQ(keys.space_event(kRelease, pointer_away), Ask::Unkey);
  // Shown transmitting with no key recorded (a reading not yet confirmed off).
  keys.record(false, KeySource::Button);
  EXPECT_EQ(keys.space_event(kRelease, {false, false, true}), Ask::Unkey);
  EXPECT_EQ(keys.space_event(kRelease, {false, false, false}), Ask::Nothing);
}

}  // namespace
}  // namespace ondalink
