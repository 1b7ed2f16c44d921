// Damage-tracked frames against full redraws, read back from the GPU image:
// whatever changes between frames, the image must hold exactly the pixels a
// full redraw of the same frame gives.
#include "gui/render/damage_renderer.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_window.hpp"
#include "gui/render/row_texture.hpp"
#include "app/app_fixture.hpp"
#include "ui_harness.hpp"

namespace ondalink::render {
namespace {

using test_support::GlTestWindow;

constexpr DamageRenderer::Colour kBackground{15 / 255.0f, 15 / 255.0f, 20 / 255.0f};

// The damaged frames go to a framebuffer object or, as where the window system
// copies parts of the back buffer, to the window's back buffer.
class DamageRendererTest : public ::testing::TestWithParam<OffscreenTarget::Kind> {
 protected:
  void SetUp() override {
    std::string problem;
    bool missing_xvfb = false;
    window_ = GlTestWindow::open(1120, 800, problem, missing_xvfb);
    if (!window_ && missing_xvfb) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh test installs it)";
    ASSERT_TRUE(window_) << problem;
    damaged_ = DamageRenderer::create(kBackground, GetParam(), problem);
    ASSERT_TRUE(damaged_) << problem;
    full_ = DamageRenderer::create(kBackground, OffscreenTarget::Kind::FramebufferObject, problem);
    ASSERT_TRUE(full_) << problem;
  }

  void TearDown() override {
    damaged_.reset();
    full_.reset();
    window_.reset();
  }

  struct Step {
    bool drew = false;
    bool whole = false;
    std::int64_t area = 0;
  };

  // Renders the current ImGui frame both ways and compares the images.
  Step render_and_compare(const std::string& what) {
    const ImDrawData& data = *ImGui::GetDrawData();
    const DamageRegion& damage = damaged_->render(data);
    Step step{!damage.empty(), damaged_->drew_whole(), damage.area()};
    const std::vector<std::uint8_t> actual = damaged_->target().read_pixels();
    // Blending rounds differently in another pixel format, so the full redraw goes
    // to the same kind of image: for the one back buffer, drawn over the damaged
    // image once it has been read (the next step then starts from a full redraw).
    DamageRenderer& reference = GetParam() == OffscreenTarget::Kind::BackBuffer ? *damaged_ : *full_;
    reference.invalidate();
    reference.render(data);
    const std::vector<std::uint8_t> expected = reference.target().read_pixels();
    EXPECT_EQ(expected.size(), actual.size()) << what;
    if (expected.size() == actual.size()) {
      std::size_t differing = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) differing += expected[i] != actual[i];
      EXPECT_EQ(differing, 0u) << what << ": bytes differing from a full redraw";
    }
    return step;
  }

  std::unique_ptr<GlTestWindow> window_;
  std::unique_ptr<DamageRenderer> damaged_;
  std::unique_ptr<DamageRenderer> full_;
};

// A scene that changes a little at each step, as the interface does: texts of
// other lengths, bars, a scrolled child, a window appearing, moving, raised and
// closed, an anti-aliased line turning. Steps 9 and 10 show the same as step 8
// (ImGui applies a scroll one frame late, so step 9 still moves).
void draw_scene(int step) {
  const int shown = step == 9 || step == 10 ? 8 : step;
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowSize(ImVec2(220, 200));
  ImGui::Begin("Meters");
  ImGui::Text("S%d", shown % 10);
  ImGui::Text("%s", shown % 3 == 0 ? "S1" : "S9+20 dB");
  ImGui::ProgressBar(static_cast<float>(shown % 7) / 6.0f);
  ImGui::Button(shown % 2 ? "ON##switch" : "OFF##switch");
  ImGui::BeginChild("scrolled", ImVec2(0, 60), true);
  for (int line = 0; line < 20; ++line) ImGui::Text("line %d", line);
  ImGui::SetScrollY(static_cast<float>(shown * 7 % 100));
  ImGui::EndChild();
  ImGui::End();

  if (shown >= 3 && shown < 8) {
    ImGui::SetNextWindowPos(shown == 5 ? ImVec2(150, 90) : ImVec2(120, 60));
    ImGui::SetNextWindowSize(ImVec2(140, 80));
    ImGui::Begin("Overlay");
    ImGui::Text("over %d", shown);
    ImGui::End();
  }
  if (shown == 6) ImGui::SetWindowFocus("Meters");

  const float angle = static_cast<float>(shown) * 0.4f;
  ImGui::GetForegroundDrawList()->AddLine(ImVec2(300, 150), ImVec2(300 + 80 * std::cos(angle), 150 + 80 * std::sin(angle)),
                                          IM_COL32(255, 200, 0, 255), 2.0f);
}

TEST_P(DamageRendererTest, ChangingScenesGiveTheFullRedrawsPixels) {
  ImFontAtlas atlas;
  atlas.AddFontDefault();
  ImGuiContext* context = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(400, 300);
  io.DeltaTime = 1.0f / 60.0f;
  damaged_->upload_font_atlas(atlas);

  std::vector<Step> steps;
  for (int step = 0; step < 12; ++step) {
    ImGui::NewFrame();
    draw_scene(step);
    ImGui::Render();
    steps.push_back(render_and_compare("step " + std::to_string(step)));
  }
  ImGui::DestroyContext(context);

  EXPECT_TRUE(steps[0].whole);
  EXPECT_FALSE(steps[10].drew) << "a frame like the one shown draws nothing";
  int partial = 0;
  for (const Step& step : steps) partial += step.drew && !step.whole;
  EXPECT_GE(partial, 5) << "most changes redraw only part of the window";
}

TEST_P(DamageRendererTest, TheMainWindowAsTheRadioChanges) {
  test_support::AppWithLink link;
  test_support::UiHarness ui(link.app());
  damaged_->upload_font_atlas(*ImGui::GetIO().Fonts);

  const std::uint8_t meter_values[] = {10, 120, 121, 240, 0, 60};
  const std::int64_t whole_area = 1120 * 800;
  render_and_compare("first frame");
  ui.frame();
  render_and_compare("connected");
  for (const std::uint8_t value : meter_values) {
    link.radio_sends(evt::Meter{0x02, value});
    ui.frame();
    const Step step = render_and_compare("S-meter " + std::to_string(value));
    EXPECT_LT(step.area, whole_area / 20) << "an S-meter change redraws the meter, not the window";
  }
  link.clock().advance(std::chrono::seconds(1));  // past the hold-off of a local change
  link.radio_sends(evt::Frequency{7'074'000});
  ui.frame();
  EXPECT_TRUE(render_and_compare("another band").drew);
  ui.move_mouse(ImVec2(150, 170));  // over the frequency digits
  ui.frames(2);
  render_and_compare("pointer over the frequency");
  ui.click("Configuration COM");
  ui.frames(2);
  render_and_compare("a tool window opened");
  ui.close_window("Paramètres de Communication");
  ui.frames(2);
  render_and_compare("and closed");
  link.radio_sends(evt::Transmitting{true});
  ui.frame();
  render_and_compare("transmitting");
  ui.frame();
  const DamageRegion& same = damaged_->render(*ImGui::GetDrawData());
  EXPECT_TRUE(same.empty()) << "nothing changed, nothing drawn";
}

// An opaque image over a window whose text keeps changing underneath: new texels
// show though the quad stays, what lies under the image stays hidden, and what
// shows around it is drawn as a full redraw would.
TEST_P(DamageRendererTest, OpaqueImagesReplaceWhatLiesUnderThem) {
  ImFontAtlas atlas;
  atlas.AddFontDefault();
  ImGuiContext* context = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(400, 300);
  io.DeltaTime = 1.0f / 60.0f;
  damaged_->upload_font_atlas(atlas);
  auto image = RowTexture::create(16, 8, {.smooth = false, .ring = true});
  ASSERT_TRUE(image);

  std::vector<Step> steps;
  for (int step = 0; step < 8; ++step) {
    if (step % 2 == 0) {
      std::vector<std::uint32_t> pixels(16 * 8);
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 977 * (step + 1));
      image->write_rows(0, pixels);
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Behind");
    for (int line = 0; line < 8; ++line) ImGui::Text("line %d of step %d, a long text under the image", line, step);
    const ImVec2 at = step >= 5 ? ImVec2(70, 50) : ImVec2(60, 40);
    // New texels in a quad that stays, then a ring scrolled by one row, as the waterfall is.
    const float v = step >= 6 ? static_cast<float>(step) / 8.0f : 0.0f;
    ImGui::GetWindowDrawList()->AddImage(DamageRenderer::opaque_image(image->name(), image->version()), at,
                                         ImVec2(at.x + 160, at.y + 80), ImVec2(0, v), ImVec2(1, v + 1));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x + 80, at.y), ImVec2(at.x + 80, at.y + 80), IM_COL32(255, 0, 0, 255));
    ImGui::End();
    ImGui::Render();
    steps.push_back(render_and_compare("image step " + std::to_string(step)));
  }
  image.reset();
  ImGui::DestroyContext(context);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_TRUE(steps[i].drew) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Images, DamageRendererTest,
                         ::testing::Values(OffscreenTarget::Kind::FramebufferObject, OffscreenTarget::Kind::BackBuffer),
                         [](const auto& info) {
                           return info.param == OffscreenTarget::Kind::BackBuffer ? "BackBuffer" : "FramebufferObject";
                         });

}  // namespace
}  // namespace ondalink::render
