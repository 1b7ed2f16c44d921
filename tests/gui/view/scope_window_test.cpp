#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "database/eibi_import.hpp"
#include "app/app_fixture.hpp"
#include "ui_harness.hpp"

namespace ondalink {
namespace {

// A label stands where there is room, often beside its station: a click on it
// must tune to the station, not to the pixel under the pointer.
TEST(ScopeWindow, AClickOnAStationsLabelTunesToTheStation) {
  test_support::AppWithLink link;
  App& app = link.app();
  const std::vector<db::ScheduleRow> rows = {
      {14'070'000, "Radio Jour", "0000-2400", "F", "Eu", "", "", ""},
      {14'070'500, "Radio Voisine", "0000-2400", "F", "Eu", "", "", ""},
  };
  ASSERT_TRUE(db::replace_schedule(app.database(), rows).ok());
  link.clock().set_utc(12 * 3600);
  app.show_window(ToolWindow::Scope);
  test_support::UiHarness ui{app};
  ui.frames(2);
  ScopeSweep sweep;
  sweep.low_hz = 14'049'000;
  sweep.high_hz = 14'099'000;
  sweep.points.assign(kSweepPoints, 20);
  link.radio_sends(evt::Sweep{sweep});
  ui.frames(3);
  for (const char* station : {"Radio Jour", "Radio Voisine"}) {
    SCOPED_TRACE(station);
    const auto* label = ui.widgets().find(std::string("station label ") + station);
    ASSERT_NE(label, nullptr);
    ui.click_at(label->rect.GetCenter());
    const std::uint64_t expected = std::string_view(station) == "Radio Jour" ? 14'070'000u : 14'070'500u;
    EXPECT_EQ(app.radio().frequency, expected);
  }
}

}  // namespace
}  // namespace ondalink
