#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/app_fixture.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

// The main window with every part that has named gaps on show: the transmit meters,
// a near memory and a probable station.
class LayoutGaps : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.clock->set_utc(12 * 3600);
    link.attach(app);
    app.toggle_ptt();
    test_support::memories_of(app) = {MemoryEntry{1, "Club", "Près", app.radio().frequency + 500, Mode::Usb, false, 1, 0}};
    test_support::probable_stations_of(app) = {EibiEntry{app.radio().frequency, "Radio Exemple", "0000-2400", "F", "Eu", "", "", ""}};
    ui.frames(3);
  }

  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
  test_support::CommandTap link;
};

TEST_F(LayoutGaps, EachNamedGapIsExactWhateverTheItemSpacing) {
  struct Gap {
    const char* above;
    const char* below;
    float points;
  };
  const Gap gaps[] = {
      // first column
      {"ETAT DOUBLE VFO", "VFO panel A", 5},
      {"VFO panel A", "VFO panel B", 4},
      {"VFO panel B", "frequency display", 8},
      {"frequency display", "knob", 12},
      {"MODE & DATA", "LSB", 6},
      {"LSB", "AM", 6},
      {"card vfo", "TX ACTIF", 10},
      // second column
      {"FILTRES & RÉCEPTION", "FIL1", 8},
      {"FIL1", "OFF", 6},
      {"OFF", "FAST", 6},
      {"card filters", "card meters", 10},
      {"MÉTROLOGIE", "Puissance Émission (PO)", 6},
      {"Puissance Émission (PO)", "bar Puissance Émission (PO)", 2},
      {"bar Puissance Émission (PO)", "Rapport d'Ondes Stationnaires (SWR)", 6},
      {"card meters", "card gains", 10},
      // side panel
      {"Radioamateurs", "160m", 4},
      {"160m", "17m", 6},
      {"Cibi (11m) & Pirate", "CB C19", 4},
      {"CB C19", "45m", 6},
      {"card tabs", "card stations", 10},
      {"STATIONS PROBABLES (UTC 12:00)", "near memory 1", 6},
      {"near memory 1", "station 0", 4},
  };
  // ImGui's default spacing, then one that a gap built on it would visibly carry.
  for (const float spacing : {4.0f, 11.0f}) {
    ImGui::SetCurrentContext(ui.context());
    ImGui::GetStyle().ItemSpacing.y = spacing;
    ui.frames(3);
    for (const Gap& gap : gaps) {
      const float measured = ui.find(gap.below).rect.Min.y - ui.find(gap.above).rect.Max.y;
      EXPECT_NEAR(measured, gap.points, 0.01f) << gap.above << " -> " << gap.below << ", item spacing " << spacing;
    }
  }
}

TEST_F(LayoutGaps, TheWebSearchButtonIsAFullButtonCentredAtTheRowEnd) {
  const ImRect row = ui.find("station 0").rect;
  const ImRect info = ui.find("ℹ##station 0").rect;
  const ImRect card = ui.find("card stations").rect;
  EXPECT_FLOAT_EQ(info.GetHeight(), ui.find("Réglages Gains").rect.GetHeight()) << "as tall as the status-bar buttons";
  EXPECT_NEAR(info.GetCenter().y, row.GetCenter().y, 0.5f);
  // The scroll area holding the rows is a whole number of points wide.
  EXPECT_NEAR(info.Max.x, card.Max.x - 12, 1.0f) << "at the right edge of the card's content";
  EXPECT_GT(info.Min.x, row.Max.x);
}

}  // namespace
}  // namespace ondalink
