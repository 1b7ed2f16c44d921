/*
 * Runs the main window headless and checks that clicks, keys, the wheel and drags change the radio
 * state, and that commands go out only while a link is connected. Input passes through the harness
 * into the App; a command tap records what leaves for the radio, and the widgets recorded by the
 * harness tell what is on show. Most tuning figures start from 14,074,000 Hz with a step of 10 Hz.
 * The last tests measure the columns and the painted buttons.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/app_fixture.hpp"
#include "gui/view/cursors.hpp"
#include "gui/view/status_bar.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<RadioCommand>;

// The whole window, headless, with a link whose sent commands the test reads.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { ui.frames(2); }

  void connect_fake_link() { link.attach(app); }
  // Hands over the commands sent since the previous call, so each check sees only what its own
  // action caused.
  Commands sent() { return link.sent(); }
  // Hovers the frequency card (its knob) so that the wheel and the arrows tune.
  void hover_card() {
    ui.move_mouse(ui.find("knob").rect.GetCenter());
    ui.frames(2);
  }

  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
  test_support::CommandTap link;
};

TEST_F(MainWindow, EachControlSendsItsCommandsWhileConnected) {
  connect_fake_link();
  struct Case {
    const char* label;
    Commands expected;
  };
  // The cases run in order on one App and build on each other: FIL3 keeps the mode USB, and CW
  // then keeps filter 3. The transmit button is found as "RX ACTIF" and, once clicked, as "TX
  // ACTIF", so the label proves the state too.
  const Case cases[] = {
      {"USB", {cmd::SetMode{Mode::Usb, 1}, cmd::SetDataMode{false}}},
      {"FIL3", {cmd::SetMode{Mode::Usb, 3}, cmd::SetDataMode{false}}},
      {"CW", {cmd::SetMode{Mode::Cw, 3}, cmd::SetDataMode{false}}},
      {"DATA (D)", {cmd::SetDataMode{true}}},
      {"SPLIT", {cmd::SetSplit{true}}},
      {"AMP2", {cmd::SetPreamp{2}}},
      {"FAST", {cmd::SetAgc{1}}},
      {"ATT 20dB", {cmd::SetAttenuator{true}}},
      {"TUNER INT.", {cmd::SetTuner{true}}},
      {"Activer##B", {cmd::SelectVfo{true}}},
      {"A = B", {cmd::EqualizeVfo{}}},
      {"A / B", {cmd::SwapVfo{}}},
      {"RX ACTIF", {cmd::SetPtt{true}}},
      {"TX ACTIF", {cmd::SetPtt{false}}},
  };
  for (const Case& c : cases) {
    ui.click(c.label);
    EXPECT_EQ(sent(), c.expected) << c.label;
  }
  EXPECT_EQ(app.radio().active_vfo, 0) << "B selected, then swapped back to A";
  EXPECT_EQ(app.radio().mode, Mode::Usb) << "A = B copied VFO B's mode into A";
}

TEST_F(MainWindow, WhileDisconnectedControlsChangeOnlyTheWindow) {
  link.attach(app, false);
  // VFO B is selected last, so the mode and filter chosen before it belong to VFO A, as the checks
  // on mode_a and filter_a expect.
  for (const char* label : {"LSB", "FIL2", "SPLIT", "OFF", "SLOW", "ATT 20dB", "RX ACTIF", "Activer##B"}) {
    ui.click(label);
  }
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.radio().mode_b, Mode::Usb) << "VFO B shows its own mode";
  EXPECT_EQ(app.radio().mode_a, Mode::Lsb);
  EXPECT_EQ(app.radio().filter_a, 2);
  EXPECT_TRUE(app.radio().split_active && app.radio().attenuator);
  EXPECT_FALSE(app.radio().ptt_active) << "nothing may be armed to key the radio at connect";
  EXPECT_EQ(app.radio().agc, 3);
}

TEST_F(MainWindow, DigitsPickTheStepAndTheLabelNamesIt) {
  // Digits count from the left, starting at 0 for tens of MHz: digit 1 stands for 1 MHz and digit
  // 7 for 1 Hz.
  ui.click("digit 1");
  EXPECT_EQ(app.radio().vfo_step, 1'000'000u);
  ui.frame();
  EXPECT_NE(ui.widgets().find("TUNING STEP: 1 MHz"), nullptr);
  ui.click("digit 7");
  EXPECT_EQ(app.radio().vfo_step, 1u);
  // No digit stands for 5,000 Hz, so the label has no name for this step.
  test_support::radio_of(app).vfo_step = 5'000;
  ui.frame();
  EXPECT_NE(ui.widgets().find("TUNING STEP: Custom"), nullptr);
}

TEST_F(MainWindow, TheWheelTunesOverTheCardOnlyAndAsksForTheBlink) {
  ui.move_mouse(ImVec2(1100, 500));  // the third column
  ui.frames(2);
  ui.wheel(1.0f);
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 14'074'000u);

  hover_card();
  EXPECT_TRUE(app.over_frequency_display());
  ui.wheel(1.0f);
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 14'074'010u);
  ui.wheel(-3.0f);
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 14'074'000u) << "one step per frame, whatever the amount";
  // The blink needs a later frame even without further input, so tuning must have asked for a
  // repaint within 150 ms.
  ASSERT_TRUE(environment.repaint->deadline().has_value());
  EXPECT_LE(*environment.repaint->deadline(), environment.clock->now() + 150ms);
}

TEST_F(MainWindow, ArrowKeysOverTheCard) {
  hover_card();
  // Left makes the step ten times larger, 10 to 100 Hz, and Right ten times smaller. After Up adds
  // 100, two Rights give 1 Hz and Down takes off 1: 14,074,099.
  ui.tap_key(ImGuiKey_LeftArrow);
  EXPECT_EQ(app.radio().vfo_step, 100u);
  ui.tap_key(ImGuiKey_UpArrow);
  EXPECT_EQ(app.radio().frequency, 14'074'100u);
  ui.tap_key(ImGuiKey_RightArrow);
  ui.tap_key(ImGuiKey_RightArrow);
  ui.tap_key(ImGuiKey_DownArrow);
  EXPECT_EQ(app.radio().vfo_step, 1u);
  EXPECT_EQ(app.radio().frequency, 14'074'099u);
}

TEST_F(MainWindow, DraggingTheKnobTunesByFivePointSteps) {
  const ImVec2 knob = ui.find("knob").rect.GetCenter();
  ui.move_mouse(knob);
  ui.frame();
  EXPECT_EQ(ImGui::GetMouseCursor(), ui::kGrabCursor) << "the open hand, for grabbing";
  ui.mouse_button(true);
  ui.frame();
  // 12 points make two steps of 5, or 20 Hz, and leave 2 over. Moving back 3 points turns the 2
  // into -1, too little for a step, so the frequency stays and the accumulator keeps -1.
  ui.move_mouse(ImVec2(knob.x + 12, knob.y));
  ui.frame();
  ui.move_mouse(ImVec2(knob.x + 9, knob.y));
  ui.frame();
  ui.mouse_button(false);
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 14'074'020u);
  EXPECT_FLOAT_EQ(app.knob_accumulator(), -1.0f);
}

TEST_F(MainWindow, SpacePushToTalkAndTxLock) {
  connect_fake_link();
  ui.move_mouse(ImVec2(700, 600));
  ui.key(ImGuiKey_Space, true);
  ui.frames(3);
  EXPECT_TRUE(app.radio().ptt_active);
  // The release must unkey wherever the pointer is, or the radio would go on transmitting. ImGui
  // takes -FLT_MAX as "no pointer".
  ui.move_mouse(ImVec2(-FLT_MAX, -FLT_MAX));  // the pointer leaves the window
  ui.key(ImGuiKey_Space, false);
  ui.frame();
  EXPECT_FALSE(app.radio().ptt_active);
  EXPECT_EQ(sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}));

  ui.move_mouse(ImVec2(700, 600));
  ui.click("LOCK\nOFF");
  EXPECT_TRUE(app.radio().tx_lock);
  // With the lock on, each press flips the transmit state and the release does nothing.
  ui.tap_key(ImGuiKey_Space);
  EXPECT_TRUE(app.radio().ptt_active) << "a toggle: still keyed after the release";
  ui.tap_key(ImGuiKey_Space);
  EXPECT_FALSE(app.radio().ptt_active);
}

TEST_F(MainWindow, SpaceActsOnEveryPresentPressAndOnlyOverTheWindow) {
  connect_fake_link();
  ui.move_mouse(ImVec2(1500, 300));  // outside, where a focused window still reports the pointer
  ui.frame();
  ui.key(ImGuiKey_Space, true);
  ui.frame();
  ui.key(ImGuiKey_Space, false);
  ui.frame();
  EXPECT_TRUE(sent().empty()) << "the pointer is outside the window";

  ui.move_mouse(ImVec2(700, 600));
  ui.key(ImGuiKey_Space, true);
  // Press and release both arrive before the frame, and neither may be lost: the radio must be
  // keyed and then unkeyed.
  ui.key(ImGuiKey_Space, false);  // a tap shorter than a frame
  ui.frame();
  EXPECT_EQ(sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}));

  // While a widget is held, Space still keys, and focus loss unkeys at once.
  ui.move_mouse(ui.find("knob").rect.GetCenter());
  ui.frame();
  ui.mouse_button(true);
  ui.frame();
  ui.key(ImGuiKey_Space, true);
  ui.frame();
  EXPECT_TRUE(app.radio().ptt_active);
  // Space is still down here; losing the focus has to unkey by itself, since the release may never
  // reach the window.
  ui.set_window_focused(false);
  ui.frame();
  EXPECT_FALSE(app.radio().ptt_active);
  EXPECT_EQ(sent(), (Commands{cmd::SetPtt{true}, cmd::SetPtt{false}}));
  ui.mouse_button(false);
  ui.set_window_focused(true);
}

TEST_F(MainWindow, HoldingAnArrowKeepsTuning) {
  hover_card();
  ui.key(ImGuiKey_UpArrow, true);
  ui.frame();
  // One press and three repeats make four steps of 10 Hz, so 40 in all.
  for (int i = 0; i < 3; ++i) {
    ui.key_repeat(ImGuiKey_UpArrow);
    ui.frame();
  }
  ui.key(ImGuiKey_UpArrow, false);
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 14'074'040u);
}

TEST_F(MainWindow, StatusBarFollowsTheLink) {
  EXPECT_NE(ui.widgets().find("OFFLINE (Prêt sur COM3)"), nullptr);
  EXPECT_NE(ui.widgets().find(ui::kConnectLabel), nullptr);
  // Set directly, without a link: the bar reads only the radio state.
  test_support::radio_of(app).connected = true;
  test_support::radio_of(app).port_name = "COM5";
  ui.frame();
  EXPECT_NE(ui.widgets().find("ONLINE (COM5 @ 115200 bauds)"), nullptr);
  EXPECT_NE(ui.widgets().find(ui::kDisconnectLabel), nullptr);
  ui.click(ui::kDisconnectLabel);
  EXPECT_FALSE(app.radio().connected);
}

TEST_F(MainWindow, GainsButtonsToggleTheWindow) {
  // Two buttons act on the same window: the first opens it and the other, in the gains card,
  // closes it.
  ui.click("Réglages Gains");
  EXPECT_TRUE(app.window_open(ToolWindow::Gains));
  ui.click("REGLAGES GAINS & PUISSANCE");
  EXPECT_FALSE(app.window_open(ToolWindow::Gains));
  ui.click("Mini-Wiki / Info");
  EXPECT_TRUE(app.window_open(ToolWindow::Wiki));
}

TEST_F(MainWindow, MetersShowTheReceiveOrTheTransmitSet) {
  test_support::radio_of(app).s_meter = 160;
  ui.frame();
  EXPECT_NE(ui.widgets().find("S9 +20dB"), nullptr);
  EXPECT_EQ(ui.widgets().find("Puissance Émission (PO)"), nullptr);
  // Connected first, because the transmit button does not key the radio while disconnected.
  connect_fake_link();
  app.toggle_ptt();
  test_support::radio_of(app).po_meter = 143;
  test_support::radio_of(app).swr_meter = 48;
  ui.frame();
  for (const char* label : {"Puissance Émission (PO)", "50W", "Rapport d'Ondes Stationnaires (SWR)", "1.5",
                            "Contrôle ALC", "Taux de Compression (COMP)"}) {
    EXPECT_NE(ui.widgets().find(label), nullptr) << label;
  }
  EXPECT_EQ(ui.widgets().find("Indicateur Signal (S-Meter / RX)"), nullptr);
}

TEST_F(MainWindow, ThreeEqualColumnsThatWidenWithTheWindow) {
  const float narrow = ui.find("ETAT DOUBLE VFO").rect.GetWidth();
  const auto filters = ui.find("FILTRES & RÉCEPTION").rect;
  // The card's inner width, worked out from one of three equal buttons in a row plus 12 points for
  // the gaps between them.
  const auto card_width = [&] { return ui.find("A / B").rect.GetWidth() * 3 + 12; };
  const float before = card_width();
  // A second harness draws the same App 300 points wider; `before` and `filters` were taken from
  // the first one.
  test_support::UiHarness wide(app, ImVec2(1420, 800));
  wide.frames(2);
  EXPECT_NEAR(wide.find("A / B").rect.GetWidth() * 3 + 12 - before, 100.0f, 1.0f) << "300 points more, 100 per column";
  EXPECT_GT(filters.Min.x, ui.find("A / B").rect.Max.x);
  EXPECT_GT(narrow, 0.0f);
}

// The topmost vertex of colour `rgba` inside `area` in the last frame's draw data.
std::optional<float> top_of_colour(ImU32 rgba, const ImRect& area) {
  std::optional<float> top;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      // y grows downwards, so the topmost vertex has the smallest y. The result stays empty when
      // the colour is not found.
      if (v.col == rgba && area.Contains(v.pos) && (!top || v.pos.y < *top)) top = v.pos.y;
    }
  }
  return top;
}

TEST_F(MainWindow, ConsoleButtonsPaintTheirStateAndSinkWhenHeld) {
  const ImU32 mode_blue = IM_COL32(33, 150, 243, 255);
  const ImU32 face = IM_COL32(50, 50, 55, 255);
  const ImU32 dark_bevel = IM_COL32(10, 10, 12, 255);
  ImRect usb = ui.find("USB").rect;
  ImRect lsb = ui.find("LSB").rect;
  // Widened by 2 points so that paint on or just outside the buttons' edges is counted.
  usb.Expand(2);
  lsb.Expand(2);
  EXPECT_TRUE(top_of_colour(mode_blue, usb).has_value());
  EXPECT_FALSE(top_of_colour(mode_blue, lsb).has_value());
  // If the colour is missing, 0 stands in and the next check fails, instead of an empty optional
  // being read.
  const float resting_top = top_of_colour(face, lsb).value_or(0);
  EXPECT_NEAR(resting_top, ui.find("LSB").rect.Min.y, 0.5f);

  ui.move_mouse(ui.find("LSB").rect.GetCenter());
  ui.frame();
  // Held without release, as the sunken look lasts only while the button is down.
  ui.mouse_button(true);
  ui.frames(2);
  EXPECT_FLOAT_EQ(top_of_colour(face, lsb).value_or(0), resting_top + 1) << "held: face down 1 point";
  EXPECT_TRUE(top_of_colour(dark_bevel, lsb).has_value());
  ui.mouse_button(false);
  ui.frame();
}

}  // namespace
}  // namespace ondalink
