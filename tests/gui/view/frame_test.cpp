/*
 * Checks what one frame of the App does around the drawing: it takes in waiting status texts and
 * radio events, then shows their result, and it opens or closes the tool windows by their flags.
 * The tests put messages into channels or set flags, run a frame, and read the widgets and the
 * App's state.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "gui/view/panels.hpp"
#include "gui/fonts/fonts.hpp"
#include "app/app_fixture.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;

class Frame : public ::testing::Test {
 protected:
  test_support::AppEnvironment environment;
  // The same clock object that the environment holds, so advancing it here moves the App's time
  // too.
  std::shared_ptr<test_support::ManualClock> clock = environment.clock;
  App app{environment.services()};
  test_support::UiHarness ui{app};
};

TEST_F(Frame, StatusLineShowsTheLatestStatusTextAlongTheBottom) {
  const auto& initial = ui.find("Prêt (memories.db actif)");
  EXPECT_GT(initial.rect.Min.y, 800 - 40);
  EXPECT_LE(initial.rect.Max.y, 800);

  auto [status_tx, status_rx] = make_channel<std::string>();
  AppTestAccess::take_status_texts(app, std::move(status_rx));
  status_tx.send("Téléchargement de la base EiBi (B26)...");
  ui.frame();
  EXPECT_NE(ui.widgets().find("Téléchargement de la base EiBi (B26)..."), nullptr);
  EXPECT_EQ(ui.widgets().find("Prêt (memories.db actif)"), nullptr);
}

TEST_F(Frame, EventsQueuedBetweenFramesAreAppliedByTheNextFrame) {
  test_support::radio_of(app).auto_reconnect = false;  // no retry: the loss's own text stays
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  // The command sender is left empty because only the event direction is used here.
  app.take_link(std::make_unique<ChannelLink>(Sender<RadioCommand>(), std::move(event_rx)));
  clock->advance(1s);
  event_tx.send(evt::Frequency{7'100'000});
  // Both events wait for the same frame: the frequency must be applied even though the loss of the
  // link follows it in the queue.
  event_tx.send(evt::LinkLost{"Liaison série perdue : No such device"});
  ui.frame();
  EXPECT_EQ(app.radio().frequency, 7'100'000u);
  EXPECT_NE(ui.widgets().find("Liaison série perdue : No such device"), nullptr);
}

TEST_F(Frame, EachToolWindowOpensWithItsFlagAndItsCloseControlClearsIt) {
  struct Case {
    ToolWindow which;
    const char* title;
  };
  const Case cases[] = {
      {ToolWindow::Wiki, ui::kWikiWindowTitle},
      {ToolWindow::Com, ui::kComWindowTitle},
      {ToolWindow::Memory, ui::kMemoryWindowTitle},
      {ToolWindow::Csv, ui::kCsvWindowTitle},
      {ToolWindow::Gains, ui::kGainsWindowTitle},
  };
  for (const Case& c : cases) {
    app.show_window(c.which);
    ui.frames(2);
    const ImGuiWindow* window = ImGui::FindWindowByName(ui::display_text(c.title).c_str());
    ASSERT_NE(window, nullptr) << c.title;
    EXPECT_TRUE(window->Active) << c.title;
    ui.close_window(c.title);
    EXPECT_FALSE(app.window_open(c.which)) << c.title;
    // ImGui keeps a closed window's object, so the pointer stays valid, but Active only drops once
    // a frame has run without the window.
    ui.frame();
    EXPECT_FALSE(window->Active) << c.title;
  }
}

}  // namespace
}  // namespace ondalink
