/*
 * Checks the layout of the wiki window and the reloading of its text by measuring the rectangles
 * of its widgets in the last frame. Tests put a text in place, run two frames so that the sizes
 * settle, and then compare positions in points.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <fstream>
#include <string>

#include "app/app_fixture.hpp"
#include "gui/view/panels.hpp"
#include "gui/fonts/fonts.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

constexpr const char* kHint = "(Modifiez le fichier \"info.txt\" de l'application pour éditer ce texte)";

class WikiWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app.show_window(ToolWindow::Wiki);
    ui.frames(2);
  }

  // Replaces the text in memory only; the file on disk is left as it was.
  void show(std::string text) {
    AppTestAccess::wiki_text(app) = std::move(text);
    ui.frames(2);
  }
  // Looked up anew at each call, under the displayed form of the title.
  ImGuiWindow* window() const { return ImGui::FindWindowByName(ui::display_text(ui::kWikiWindowTitle).c_str()); }
  ImRect text_rect() const { return ui.find("wiki text").rect; }

  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
};

TEST_F(WikiWindow, ShowsTheTextInTheMonospaceFontAtThirteenPoints) {
  ASSERT_NE(window(), nullptr);
  EXPECT_FLOAT_EQ(window()->Size.x, 540.0f);
  EXPECT_FLOAT_EQ(window()->Size.y, 420.0f);
  // The narrowest and widest letters, ten of each: equal widths are possible only in a monospace
  // font.
  show("iiiiiiiiii");
  const ImRect narrow = text_rect();
  show("MMMMMMMMMM");
  const ImRect wide = text_rect();
  EXPECT_FLOAT_EQ(narrow.GetWidth(), wide.GetWidth()) << "every character takes the same advance";
  EXPECT_FLOAT_EQ(wide.GetHeight(), 13.0f);
  show("a\nb\nc");
  EXPECT_FLOAT_EQ(text_rect().GetHeight(), 3 * 13.0f);
}

TEST_F(WikiWindow, TheButtonRowSitsTenPointsBelowTheTextWithTheHintBesideTheButton) {
  const ImRect text = text_rect();
  const ImRect reload = ui.find("Recharger info.txt").rect;
  const ImRect hint = ui.find(kHint).rect;
  EXPECT_FLOAT_EQ(reload.Min.y - text.Max.y, 10.0f) << "a short text takes only its own height";
  EXPECT_GT(hint.Min.x, reload.Max.x);
  EXPECT_NEAR(hint.GetCenter().y, reload.GetCenter().y, 1.0f);
  EXPECT_LT(hint.GetHeight(), reload.GetHeight()) << "the hint is smaller than the body text";

  std::string long_text;
  for (int i = 0; i < 100; ++i) long_text += "ligne " + std::to_string(i) + "\n";
  show(long_text);
  // A hundred lines of 13 points would take 1300, so the area stops at 350 and the button follows
  // 10 points below it.
  EXPECT_FLOAT_EQ(ui.find("Recharger info.txt").rect.Min.y - text_rect().Min.y, 350.0f + 10.0f)
      << "a long text scrolls within 350 points";
}

TEST_F(WikiWindow, ReloadShowsTheEditedFile) {
  {
    // The inner scope closes the stream, so the whole text is on disk before the reload.
    std::ofstream out(environment.directory() / "info.txt", std::ios::binary | std::ios::trunc);
    out << "un\ndeux\ntrois\n";
  }
  ui.click("Recharger info.txt");
  EXPECT_EQ(app.wiki_text(), "un\ndeux\ntrois\n");
  // The final line break adds no fourth line to the height.
  EXPECT_FLOAT_EQ(text_rect().GetHeight(), 3 * 13.0f);
}

TEST_F(WikiWindow, LongLinesWrapAtTheWindowWidth) {
  std::string words;
  for (int i = 0; i < 100; ++i) words += "mot" + std::to_string(i % 10) + " ";
  // One text can break at its spaces; the other is 500 characters without any, so it must be
  // broken inside the word.
  const std::string cases[] = {words, std::string(500, 'x')};
  for (const std::string& line : cases) {
    show(line);
    for (const float width : {540.0f, 300.0f}) {
      ImGui::SetWindowSize(ui::display_text(ui::kWikiWindowTitle).c_str(), ImVec2(width, 420));
      ui.frames(2);
      const ImRect text = text_rect();
      EXPECT_LE(text.Max.x, window()->Rect().Max.x) << line.substr(0, 10) << " at " << width;
      // More than two lines high proves that the text wrapped and was not just clipped at the
      // edge.
      EXPECT_GT(text.GetHeight(), 13.0f * 2) << line.substr(0, 10) << " at " << width;
    }
  }
}

}  // namespace
}  // namespace ondalink
