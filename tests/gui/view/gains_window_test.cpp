/*
 * Checks the gains window: the value each fader takes from clicks, drags and the wheel, the
 * commands that follow, and the layout and colours drawn. Input goes through the harness as
 * pointer and wheel events, changes the App's radio state, and reaches the command tap only while
 * the link is connected. Levels run from 0 to 255 and are shown as rounded percentages, so many
 * expected numbers come from converting between the two. Tests of painting read the vertices of
 * the last frame.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

#include "app/app_fixture.hpp"
#include "gui/view/panels.hpp"
#include "gui/fonts/fonts.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<RadioCommand>;

constexpr const char* kAf = "Volume / AF Gain";

// The main window with the gains window open.
class GainsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app.show_window(ToolWindow::Gains);
    ui.frames(3);
  }

  void attach_link(bool connected) { link.attach(app, connected); }
  // Hands over the commands sent since the previous call, which is why the loops below can compare
  // each step on its own.
  Commands sent() { return link.sent(); }

  ImRect bar(const std::string& label) const { return ui.find("fader " + label).rect; }
  // The percentage drawn on the fader's label row.
  std::string shown_percent(const std::string& label) const {
    // The percentage is found by position, not by name: its text ends in " %", its centre lies
    // less than 20 points above the bar, and it does not reach past the bar's right end. The half
    // point allows for rounding of the text position. "none" means that no such text was drawn.
    const ImRect b = bar(label);
    for (const auto& item : ui.widgets().items()) {
      const float y = item.rect.GetCenter().y;
      if (item.label.ends_with(" %") && y < b.Min.y && y > b.Min.y - 20 && item.rect.Max.x <= b.Max.x + 0.5f) {
        return item.label;
      }
    }
    return "none";
  }
  ImGuiWindow* window() const {
    // FindWindowByName searches the current ImGui context, so the harness's own has to be selected
    // first.
    ImGui::SetCurrentContext(ui.context());
    return ImGui::FindWindowByName(ui::display_text(ui::kGainsWindowTitle).c_str());
  }

  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
  test_support::CommandTap link;
};

TEST_F(GainsWindow, AClickSetsTheValueUnderThePointer) {
  attach_link(true);
  struct Case {
    const char* where;
    std::uint8_t before;
    float at;  // along the bar, 0 = left edge, 1 = right edge
    std::uint8_t after;
    const char* percent;
    Commands expected;
  };
  // A click at fraction f gives 255 * f, rounded: 0.5 gives 127.5, so 128, which is shown as 50 %.
  // The last case starts at 128 already, so the click must send nothing.
  const Case cases[] = {
      {"left end", 60, 0.0f, 0, "0 %", {cmd::SetLevel{Level::AfGain, 0}}},
      {"right end", 60, 1.0f, 255, "100 %", {cmd::SetLevel{Level::AfGain, 255}}},
      {"middle: 127.5 goes up", 60, 0.5f, 128, "50 %", {cmd::SetLevel{Level::AfGain, 128}}},
      {"on the current value", 128, 0.5f, 128, "50 %", {}},
  };
  for (const Case& c : cases) {
    // Written straight into the state, so that setting up a case sends no command.
    test_support::radio_of(app).level(Level::AfGain) = c.before;
    // Moves time on so that a new change gets a time different from the one saved in `before`;
    // otherwise the last check could not tell a change from none.
    environment.clock->advance(1s);
    const SteadyTime before = app.radio().last_local_change;
    ui.frame();
    const ImRect b = bar(kAf);
    const float x = b.Min.x + c.at * b.GetWidth();
    ui.click_at(ImVec2(x, b.GetCenter().y));
    EXPECT_EQ(app.radio().level(Level::AfGain), c.after) << c.where;
    EXPECT_EQ(shown_percent(kAf), c.percent) << c.where;
    EXPECT_EQ(sent(), c.expected) << c.where;
    EXPECT_EQ(app.radio().last_local_change, c.expected.empty() ? before : environment.clock->now()) << c.where;
  }
}

TEST_F(GainsWindow, EachRowShowsItsOwnLevel) {
  RadioState& r = test_support::radio_of(app);
  // Every row gets a different percentage, so a fader bound to the wrong level would show up. For
  // example 60 / 255 is 23.5 %, shown as 24 %, and 28 / 255 is 10.98 %, shown as 11 %.
  r.level(Level::AfGain) = 60;
  r.level(Level::RfGain) = 3;
  r.level(Level::Squelch) = 8;
  r.level(Level::MicGain) = 13;
  r.level(Level::CompLevel) = 18;
  r.level(Level::MonitorLevel) = 23;
  r.level(Level::RfPower) = 28;
  r.level(Level::UsbRxLevel) = 33;
  r.level(Level::UsbTxLevel) = 38;
  ui.frame();
  const std::pair<const char*, const char*> rows[] = {
      {kAf, "24 %"},
      {"Gain Réception RF", "1 %"},
      {"Squelch", "3 %"},
      {"Gain Microphone", "5 %"},
      {"Niveau Compresseur", "7 %"},
      {"Niveau Moniteur", "9 %"},
      {"Puissance Émission RF", "11 %"},
      {"Volume Carte Son USB (RX)", "13 %"},
      {"Modulation Carte Son USB (TX)", "15 %"},
  };
  for (const auto& [label, percent] : rows) {
    EXPECT_NE(ui.widgets().find(label), nullptr) << label;
    EXPECT_EQ(shown_percent(label), percent) << label;
  }
}

TEST_F(GainsWindow, EachFaderSendsItsOwnCommand) {
  attach_link(true);
  // A quarter of the way: 63.75, so 64, which no level starts at.
  const std::pair<const char*, RadioCommand> faders[] = {
      {kAf, cmd::SetLevel{Level::AfGain, 64}},
      {"Gain Réception RF", cmd::SetLevel{Level::RfGain, 64}},
      {"Squelch", cmd::SetLevel{Level::Squelch, 64}},
      {"Gain Microphone", cmd::SetLevel{Level::MicGain, 64}},
      {"Niveau Compresseur", cmd::SetLevel{Level::CompLevel, 64}},
      {"Niveau Moniteur", cmd::SetLevel{Level::MonitorLevel, 64}},
      {"Puissance Émission RF", cmd::SetLevel{Level::RfPower, 64}},
      {"Volume Carte Son USB (RX)", cmd::SetLevel{Level::UsbRxLevel, 64}},
      {"Modulation Carte Son USB (TX)", cmd::SetLevel{Level::UsbTxLevel, 64}},
  };
  for (const auto& [label, command] : faders) {
    const ImRect b = bar(label);
    ui.click_at(ImVec2(b.Min.x + b.GetWidth() / 4, b.GetCenter().y));
    // Exactly one command per click: a second one, or one for another level, would fail here.
    EXPECT_EQ(sent(), Commands{command}) << label;
    EXPECT_EQ(shown_percent(label), "25 %") << label;
  }
}

TEST_F(GainsWindow, DraggingFollowsThePointerOutsideTheBar) {
  attach_link(true);
  const ImRect b = bar(kAf);
  ui.move_mouse(b.GetCenter());
  ui.frame();
  // The press itself sets the level, at the middle of the bar: 127.5, so 128. That is the first
  // command in the list checked at the end.
  ui.mouse_button(true);
  ui.frame();
  // Both positions clamp to 0, but only the first changes the level, so the list at the end holds
  // a single command for 0.
  for (const float dx : {-50.0f, -120.0f}) {  // left of the bar, and further
    ui.move_mouse(ImVec2(b.Min.x + dx, b.Max.y + 80));
    ui.frame();
    EXPECT_EQ(app.radio().level(Level::AfGain), 0);
  }
  EXPECT_EQ(shown_percent(kAf), "0 %");
  // Far above and to the right: the height of the pointer does not matter during a drag, and the
  // value clamps to 255.
  ui.move_mouse(ImVec2(b.Max.x + 30, b.Min.y - 60));
  ui.frame();
  EXPECT_EQ(app.radio().level(Level::AfGain), 255);
  ui.mouse_button(false);
  ui.frame();
  ui.move_mouse(b.GetCenter());
  ui.frames(2);
  EXPECT_EQ(app.radio().level(Level::AfGain), 255) << "released: the pointer no longer moves it";
  EXPECT_EQ(sent(), (Commands{cmd::SetLevel{Level::AfGain, 128}, cmd::SetLevel{Level::AfGain, 0}, cmd::SetLevel{Level::AfGain, 255}}));
}

// The level, its percentage and the time of the last local change all follow the click as usual;
// only the command is held back.
TEST_F(GainsWindow, WhileDisconnectedOnlyTheWindowChanges) {
  attach_link(false);
  const ImRect b = bar("Puissance Émission RF");
  ui.click_at(ImVec2(b.Min.x, b.GetCenter().y));
  EXPECT_EQ(app.radio().level(Level::RfPower), 0);
  EXPECT_EQ(shown_percent("Puissance Émission RF"), "0 %");
  EXPECT_EQ(app.radio().last_local_change, environment.clock->now());
  EXPECT_TRUE(sent().empty());
}

TEST_F(GainsWindow, TheWheelStepsOnePercentWithoutScrollingOrTuning) {
  attach_link(true);
  // The window over the frequency card, and too short for its contents, so that
  // the wheel could both scroll it and reach the card beneath.
  ImGuiWindow* gains = window();
  ASSERT_NE(gains, nullptr);
  const ImVec2 knob = ui.find("knob").rect.GetCenter();
  const ImVec2 af = bar(kAf).GetCenter();
  // Shifts the window by the distance from the fader's centre to the knob's, which puts the fader
  // right over the knob. Only then does a wheel turn have two wrong places to go.
  ImGui::SetWindowPos(gains, ImVec2(gains->Pos.x + knob.x - af.x, gains->Pos.y + knob.y - af.y));
  ImGui::SetWindowSize(gains, ImVec2(320, 150));
  ui.move_mouse(knob);
  ui.frames(3);
  // Preconditions: without something to scroll, or with the fader elsewhere, the checks on
  // scrolling and tuning below would pass without proving anything.
  ASSERT_GT(gains->ScrollMax.y, 0.0f);
  ASSERT_TRUE(bar(kAf).Contains(knob));

  // The wheel steps the rounded percentage, not the raw level: 60 is 24 %, and 25 % of 255 is
  // 63.75, so 64. Going down, 24 % is 61.2, so 61 rather than the 60 it started from, and 23 % is
  // 58.65, so 59.
  ui.wheel(1.0f);
  ui.frame();
  ui.frame();
  EXPECT_EQ(app.radio().level(Level::AfGain), 64) << "24 % -> 25 %";
  EXPECT_EQ(shown_percent(kAf), "25 %");
  // A frame after each notch gives each its own step and its own command.
  for (int i = 0; i < 2; ++i) {
    ui.wheel(-1.0f);
    ui.frame();
  }
  EXPECT_EQ(app.radio().level(Level::AfGain), 59) << "-> 23 %";
  EXPECT_EQ(sent(), (Commands{cmd::SetLevel{Level::AfGain, 64}, cmd::SetLevel{Level::AfGain, 61}, cmd::SetLevel{Level::AfGain, 59}}));
  EXPECT_EQ(gains->Scroll.y, 0.0f);
  EXPECT_EQ(app.radio().frequency, 14'074'000u);

  test_support::radio_of(app).level(Level::AfGain) = 255;
  ui.wheel(1.0f);
  ui.frame();
  EXPECT_EQ(app.radio().level(Level::AfGain), 255);
  EXPECT_TRUE(sent().empty()) << "already at 100 %";
}

// Closing removes the faders from the next frames, and the button in the main window brings them
// back.
TEST_F(GainsWindow, FermerClosesTheWindow) {
  ui.click("Fermer");
  EXPECT_FALSE(app.window_open(ToolWindow::Gains));
  EXPECT_EQ(ui.widgets().find("fader Squelch"), nullptr);
  ui.click("Réglages Gains");
  EXPECT_NE(ui.widgets().find("fader Squelch"), nullptr);
}

TEST_F(GainsWindow, RowsAndGapsWhateverTheItemSpacing) {
  const char* labels[] = {kAf, "Gain Réception RF", "Squelch", "Gain Microphone", "Niveau Compresseur",
                          "Niveau Moniteur", "Puissance Émission RF", "Volume Carte Son USB (RX)",
                          "Modulation Carte Son USB (TX)", "Niveau Réduction de Bruit (NR)",
                          "Niveau Suppresseur de Bruit (NB)"};
  // The gaps must stay the same at both spacings; one that relied on ImGui's own item spacing
  // would change between 4 and 11.
  for (const float spacing : {4.0f, 11.0f}) {
    ImGui::SetCurrentContext(ui.context());
    ImGui::GetStyle().ItemSpacing.y = spacing;
    ui.frames(3);
    const ImRect first = bar(kAf);
    for (std::size_t i = 0; i < std::size(labels); ++i) {
      const std::string label = labels[i];
      const ImRect b = bar(label);
      EXPECT_NEAR(b.Min.y - ui.find(label).rect.Max.y, 2.0f, 0.01f) << label << ", spacing " << spacing;
      EXPECT_FLOAT_EQ(b.GetHeight(), 14.0f) << label;
      EXPECT_FLOAT_EQ(b.Min.x, first.Min.x) << label;
      EXPECT_FLOAT_EQ(b.Max.x, first.Max.x) << label;
      EXPECT_NE(shown_percent(label), "none") << label;
      // The last row has no row after it; its distance to the switches is checked below the loop.
      if (i + 1 < std::size(labels)) {
        EXPECT_NEAR(ui.find(labels[i + 1]).rect.Min.y - b.Max.y, 8.0f, 0.01f) << label << ", spacing " << spacing;
      }
    }
    const ImRect noise_reduction = ui.find("NR").rect;
    const ImRect auto_notch = ui.find("ANF").rect;
    EXPECT_NEAR(noise_reduction.Min.y - bar(labels[std::size(labels) - 1]).Max.y, 12.0f, 0.01f) << spacing;
    EXPECT_FLOAT_EQ(auto_notch.Min.y, noise_reduction.Min.y) << "one row of switches";
    // NR starts at the bars' left edge and ANF ends at their right edge, so the row of switches
    // spans the same width as the faders.
    EXPECT_FLOAT_EQ(noise_reduction.Min.x, first.Min.x);
    EXPECT_NEAR(auto_notch.Max.x, first.Max.x, 0.5f);
    const ImRect close = ui.find("Fermer").rect;
    EXPECT_NEAR(close.Min.y - noise_reduction.Max.y, 12.0f, 0.01f) << "spacing " << spacing;
    EXPECT_FLOAT_EQ(close.Min.x, first.Min.x);
    EXPECT_FLOAT_EQ(close.Max.x, first.Max.x) << "stretched to the full width";
  }
  // Right-aligned percentages end where the bars do.
  EXPECT_NEAR(ui.find("24 %").rect.Max.x, bar(kAf).Max.x, 0.5f);
}

TEST_F(GainsWindow, TheNoiseSwitchesToggleAndSayWhatTheyAre) {
  attach_link(true);
  struct Case {
    const char* label;
    Switch which;
  };
  // Each switch is clicked twice, on and then off, so it ends as it began and the pair of commands
  // names that switch alone.
  for (const Case& c : {Case{"NR", Switch::NoiseReduction}, Case{"NB", Switch::NoiseBlanker},
                        Case{"ANF", Switch::AutoNotch}}) {
    environment.clock->advance(1s);
    ui.click(c.label);
    EXPECT_TRUE(app.radio().is_on(c.which)) << c.label;
    environment.clock->advance(1s);
    ui.click(c.label);
    EXPECT_FALSE(app.radio().is_on(c.which)) << c.label;
    EXPECT_EQ(sent(), (Commands{cmd::SetSwitch{c.which, true}, cmd::SetSwitch{c.which, false}})) << c.label;
  }
  // Attached anew as not connected, so the click that follows has no radio to reach.
  attach_link(false);
  ui.click("NR");
  EXPECT_TRUE(sent().empty()) << "nothing goes to a radio that is not connected";
}

// The x of the vertices of colour `rgba` inside `area`, in the last frame's draw data.
std::optional<std::pair<float, float>> x_span_of_colour(ImU32 rgba, const ImRect& area) {
  std::optional<std::pair<float, float>> span;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      // The colour has to match exactly, alpha included, which leaves out the transparent rim that
      // ImGui adds to smooth edges. Contains does not count points on the right or bottom edge, so
      // callers widen the area when the shape may reach there.
      if (v.col != rgba || !area.Contains(v.pos)) continue;
      // The first match sets both ends, and later ones only widen the span; with no match the
      // result stays empty.
      if (!span) span.emplace(v.pos.x, v.pos.x);
      span->first = std::min(span->first, v.pos.x);
      span->second = std::max(span->second, v.pos.x);
    }
  }
  return span;
}

TEST_F(GainsWindow, TheFillEndsAtTheValueInTheFaderColour) {
  const ImU32 blue = IM_COL32(13, 71, 161, 255);
  const ImU32 red = IM_COL32(183, 28, 28, 255);
  const ImU32 handle = IM_COL32(180, 180, 185, 255);
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  test_support::radio_of(app).level(Level::Squelch) = 0;
  ui.frame();

  const ImRect af = bar(kAf);  // 60 of 255
  // The value's place along the bar: 60 / 255 is about 23.5 % of the width, counted from the left
  // edge.
  const float x = af.Min.x + 60.0f / 255.0f * af.GetWidth();
  const auto fill = x_span_of_colour(blue, af);
  ASSERT_TRUE(fill.has_value());
  EXPECT_NEAR(fill->first, af.Min.x, 1.0f);
  EXPECT_NEAR(fill->second, x, 1.0f);
  ImRect around = af;
  // The handle may stick out of the bar, so it is looked for in a slightly larger area.
  around.Expand(3);
  const auto knob = x_span_of_colour(handle, around);
  ASSERT_TRUE(knob.has_value());
  EXPECT_NEAR((knob->first + knob->second) / 2, x, 0.5f) << "the handle is centred on the value";

  const ImRect power = bar("Puissance Émission RF");  // 255: full, in red
  const auto full = x_span_of_colour(red, power);
  ASSERT_TRUE(full.has_value());
  EXPECT_NEAR(full->second, power.Max.x, 1.0f);
  EXPECT_FALSE(x_span_of_colour(blue, bar("Squelch")).has_value()) << "0: nothing filled";

  // The outline lies on the bar's border, hence one point more on each side. It is looked for
  // before the hover as well, to show that the hover is what draws it.
  ImRect squelch = bar("Squelch");
  squelch.Expand(1);
  EXPECT_FALSE(x_span_of_colour(white, squelch).has_value());
  ui.move_mouse(bar("Squelch").GetCenter());
  ui.frames(2);
  EXPECT_TRUE(x_span_of_colour(white, squelch).has_value()) << "hovered: white outline";
}

}  // namespace
}  // namespace ondalink
