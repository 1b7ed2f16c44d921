#include "main/window_shell.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.hpp"
#include "gui/fonts/fonts.hpp"
#include "gui/view/frame.hpp"
#include "gui/render/damage_renderer.hpp"
#include "gui/render/presenter.hpp"
#include "scope/sweep_history.hpp"
#include "scope/trace_picture.hpp"
#include "main/app_files.hpp"
#include "main/display_metrics.hpp"
#include "main/frame_pacer.hpp"
#include "main/frame_stats.hpp"
#include "main/gl_scope_image.hpp"
#include "main/heap_release.hpp"
#include "main/mouse_cursors.hpp"
#include "main/window_input.hpp"

namespace ondalink {

namespace {

constexpr int kInitialWidth = 1120;
constexpr int kInitialHeight = 800;
constexpr int kMinimumWidth = 950;
constexpr int kMinimumHeight = 600;

std::string g_last_glfw_error = "unknown window system error";

void remember_glfw_error(int, const char* description) {
  g_last_glfw_error = description ? description : "unknown window system error";
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "Error: %s\n", reason.c_str());
  return 1;
}

// GLFW speaks window coordinates; the interface is laid out in points.
void convert_io_to_points(const DisplayMetrics& metrics) {
  ImGuiIO& io = ImGui::GetIO();
  const float k = metrics.coords_per_point;
  if (k == 1.0f) return;
  io.DisplaySize = ImVec2(io.DisplaySize.x / k, io.DisplaySize.y / k);
  io.DisplayFramebufferScale =
      ImVec2(io.DisplayFramebufferScale.x * k, io.DisplayFramebufferScale.y * k);
  if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / k, io.MousePos.y / k);
}

void wait_for_events(const FramePacer::WaitPlan& plan) {
  switch (plan.kind) {
    case FramePacer::WaitKind::Poll:
      glfwPollEvents();
      break;
    case FramePacer::WaitKind::Until: {
      const auto remaining = std::chrono::duration<double>(plan.until - SteadyClock::now()).count();
      if (remaining > 0) {
        glfwWaitEventsTimeout(remaining);
      } else {
        glfwPollEvents();
      }
      break;
    }
    case FramePacer::WaitKind::Forever:
      glfwWaitEvents();
      break;
  }
}

}  // namespace

int run_window_shell(const ShellStart& start) {
  // Mesa's software rasteriser hands every flush to worker threads; for the few
  // thousand pixels a frame redraws, waking them costs more than it saves. An
  // operator's own setting wins.
  setenv("LP_NUM_THREADS", "0", 0);
  HeapRelease heap_release;
  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) return fail(g_last_glfw_error);

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  // Shown only once its minimum size is set, so the window manager never sees it without one.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  // The desktop matches the window to ondalink.desktop, and so to its icon, by this class.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "ondalink");
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "ondalink");
  const std::string title(kWindowTitle);
  GLFWwindow* window = glfwCreateWindow(kInitialWidth, kInitialHeight, title.c_str(), nullptr, nullptr);
  if (!window) {
    const std::string reason = g_last_glfw_error;
    glfwTerminate();
    return fail(reason);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  int window_width = 0, window_height = 0, framebuffer_width = 0, framebuffer_height = 0;
  float content_scale = 1.0f;
  glfwGetWindowSize(window, &window_width, &window_height);
  glfwGetFramebufferSize(window, &framebuffer_width, &framebuffer_height);
  glfwGetWindowContentScale(window, &content_scale, nullptr);
  const DisplayMetrics metrics =
      compute_display_metrics(window_width, framebuffer_width, content_scale);
  glfwSetWindowSizeLimits(window, static_cast<int>(kMinimumWidth * metrics.coords_per_point),
                          static_cast<int>(kMinimumHeight * metrics.coords_per_point),
                          GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwShowWindow(window);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // frames are drawn only when something happens
  const ui::FontLibrary fonts = ui::FontLibrary::load(*io.Fonts, metrics.pixels_per_point);
  for (const std::string& problem : fonts.problems()) std::fprintf(stderr, "%s\n", problem.c_str());

  render::Presenter presenter([window] { glfwSwapBuffers(window); });
  std::string renderer_error;
  std::unique_ptr<render::DamageRenderer> renderer = render::DamageRenderer::create(
      {15 / 255.0f, 15 / 255.0f, 20 / 255.0f}, presenter.image_kind(), renderer_error);
  if (!renderer) {
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return fail("OpenGL 3 renderer could not start: " + renderer_error);
  }
  renderer->upload_font_atlas(*io.Fonts);
  // Baking the fonts used several times the memory the baked atlas keeps; give the
  // freed pages back rather than carry them for the whole session.
  malloc_trim(0);

  auto repaint = std::make_shared<RepaintScheduler>();
  repaint->set_waker([] { glfwPostEmptyEvent(); });
  int exit_status = 0;
  {
    WindowInput input(window);
    AppServices services{std::make_shared<SystemClock>(), repaint};
    place_database(services, start.data_directory);
    services.start_notice = start.notice;
    services.protocol_log = start.protocol_log;
    App app(std::move(services));
    ui::View view{&fonts, nullptr};
    // The scope's pictures go before the renderer and the context.
    GlScopeImage spectrum_picture(static_cast<int>(scope::kPictureWidth), static_cast<int>(scope::kPictureHeight),
                                  {.smooth = true, .ring = false});
    GlScopeImage waterfall(static_cast<int>(kSweepPoints), static_cast<int>(scope::kWaterfallRows),
                           {.smooth = false, .ring = true});
    view.scope_images = {&spectrum_picture, &waterfall};
    MouseCursors cursors(metrics.coords_per_point);
    FramePacer pacer;
    std::optional<FrameStats> stats;
    if (FrameStats::requested()) stats.emplace();

    while (!glfwWindowShouldClose(window)) {
      wait_for_events(pacer.plan_wait(repaint->deadline()));
      const auto now = SteadyClock::now();
      const auto deadline = repaint->deadline();
      const bool deadline_due = deadline && *deadline <= now;
      const bool input_seen = input.take_seen();
      app.set_window_shown(input.on_screen());
      bool repaint_requested = repaint->take_request();
      // An iconified window shows nothing: the core keeps up, and no frame is drawn until
      // the window comes back (which is input, and redraws it whole) or input comes.
      if (!input.on_screen() && !input_seen) {
        pacer.stand_down();
        if (repaint_requested || deadline_due) {
          repaint->clear_deadline_if_due(now);
          app.follow_unseen();
        }
        continue;
      }
      bool meters_only = false;
      if (repaint_requested && !input_seen && !deadline_due) {
        // Most link events repeat what is already shown: draw only when the picture changes.
        repaint_requested = app.take_messages();
        meters_only = repaint_requested && app.meters_only_changed();
      }
      if (!pacer.should_draw(now, input_seen, repaint_requested, deadline_due, meters_only)) {
        // The coming frame takes every message: the link need not wake the loop before it.
        if (pacer.frame_due()) repaint->hold_requests();
        continue;
      }
      repaint->clear_deadline_if_due(now);
      // Whatever was sent until now is taken by this frame; a request made from here on wakes the loop.
      repaint->take_request();

      if (stats) stats->frame_started();
      if (input.take_redraw_all()) renderer->invalidate();
      input.new_frame();
      convert_io_to_points(metrics);
      ImGui::NewFrame();
      view.window_focused = input.in_use();
      view.pointer_in_window = input.pointer_inside();
      std::vector<KeyEvent> keys = input.take_keys();
      view.key_events = &keys;
      ui::run_frame(app, view);
      ImGui::Render();
      cursors.apply(window, ImGui::GetMouseCursor());

      const render::DamageRegion& damage = renderer->render(*ImGui::GetDrawData());
      if (!damage.empty()) presenter.present(renderer->target(), damage, renderer->drew_whole());
      if (stats) stats->frame_ended(damage.area());
      heap_release.after_frame(SteadyClock::now());
    }
    app.on_exit();
    if (stats) stats->report(stderr);
  }
  // The link worker may still hold a repaint handle; it must not touch the window system now.
  repaint->set_waker({});

  renderer.reset();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return exit_status;
}

}  // namespace ondalink
