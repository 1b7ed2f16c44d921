#include "main/window_shell.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "gui/app/state/app.hpp"
#include "gui/app/view/fonts.hpp"
#include "gui/app/view/frame.hpp"
#include "main/display_metrics.hpp"
#include "main/frame_pacer.hpp"
#include "main/frame_stats.hpp"
#include "main/mouse_cursors.hpp"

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

// Set by every window-system event that may change what the window shows, and the
// keys the interface acts on, as events: ImGui 1.86 only keeps the keys' state, in
// which a tap shorter than a frame is lost.
struct InputWatch {
  bool seen = true;  // the first frame is always drawn
  bool pointer_inside = false;
  std::vector<KeyEvent> keys;
};

std::optional<Key> key_of(int glfw_key) {
  switch (glfw_key) {
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    default: return std::nullopt;
  }
}

void record_key(InputWatch& watch, int glfw_key, int action) {
  watch.seen = true;
  const std::optional<Key> key = key_of(glfw_key);
  if (!key) return;
  const KeyAction what = action == GLFW_PRESS    ? KeyAction::Press
                         : action == GLFW_REPEAT ? KeyAction::Repeat
                                                 : KeyAction::Release;
  watch.keys.push_back(KeyEvent{*key, what});
}

InputWatch& watch_of(GLFWwindow* window) {
  return *static_cast<InputWatch*>(glfwGetWindowUserPointer(window));
}

void install_input_watch(GLFWwindow* window, InputWatch& watch) {
  glfwSetWindowUserPointer(window, &watch);
  // Installed before ImGui's back end, which calls these in turn from its own callbacks.
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) { record_key(watch_of(w), key, action); });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { watch_of(w).seen = true; });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { watch_of(w).seen = true; });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { watch_of(w).seen = true; });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { watch_of(w).seen = true; });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    watch_of(w).seen = true;
    watch_of(w).pointer_inside = entered == GLFW_TRUE;
  });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { watch_of(w).seen = true; });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int) { watch_of(w).seen = true; });
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int, int) { watch_of(w).seen = true; });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { watch_of(w).seen = true; });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { watch_of(w).seen = true; });
  glfwSetWindowContentScaleCallback(window,
                                    [](GLFWwindow* w, float, float) { watch_of(w).seen = true; });
}

// ImGui's GLFW back end speaks window coordinates; the interface is laid out in points.
void convert_io_to_points(const DisplayMetrics& metrics) {
  ImGuiIO& io = ImGui::GetIO();
  const float k = metrics.coords_per_point;
  if (k == 1.0f) return;
  io.DisplaySize = ImVec2(io.DisplaySize.x / k, io.DisplaySize.y / k);
  io.DisplayFramebufferScale =
      ImVec2(io.DisplayFramebufferScale.x * k, io.DisplayFramebufferScale.y * k);
  if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / k, io.MousePos.y / k);
}

// Whether the pointer is over the window now, for a window just shown.
bool pointer_is_inside(GLFWwindow* window) {
  double x = 0, y = 0;
  int width = 0, height = 0;
  glfwGetCursorPos(window, &x, &y);
  glfwGetWindowSize(window, &width, &height);
  return x >= 0 && y >= 0 && x < width && y < height;
}

// The window has the keyboard and can be seen.
bool window_in_use(GLFWwindow* window) {
  return glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE &&
         glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_FALSE &&
         glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE;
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

int run_window_shell() {
  glfwSetErrorCallback(remember_glfw_error);
  if (!glfwInit()) return fail(g_last_glfw_error);

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  // Shown only once its minimum size is set, so the window manager never sees it without one.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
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

  InputWatch input_watch;
  input_watch.pointer_inside = pointer_is_inside(window);
  install_input_watch(window, input_watch);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigInputTextCursorBlink = false;  // frames are drawn only when something happens
  const ui::FontLibrary fonts = ui::FontLibrary::load(*io.Fonts, metrics.pixels_per_point);
  for (const std::string& problem : fonts.problems()) std::fprintf(stderr, "%s\n", problem.c_str());

  ImGui_ImplGlfw_InitForOpenGL(window, true);
  if (!ImGui_ImplOpenGL3_Init("#version 130")) {
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return fail("OpenGL 3 renderer could not start");
  }

  auto repaint = std::make_shared<RepaintScheduler>();
  repaint->set_waker([] { glfwPostEmptyEvent(); });
  int exit_status = 0;
  {
    App app(AppServices{std::make_shared<SystemClock>(), repaint});
    ui::View view{&fonts, nullptr};
    MouseCursors cursors(metrics.coords_per_point);
    FramePacer pacer;
    std::optional<FrameStats> stats;
    if (FrameStats::requested()) stats.emplace();

    while (!glfwWindowShouldClose(window)) {
      wait_for_events(pacer.plan_wait(repaint->deadline()));
      const auto now = SteadyClock::now();
      const auto deadline = repaint->deadline();
      const bool deadline_due = deadline && *deadline <= now;
      const bool input_seen = input_watch.seen;
      input_watch.seen = false;
      bool repaint_requested = repaint->take_request();
      if (repaint_requested && !input_seen && !deadline_due) {
        // Most link events repeat what is already shown: draw only when the picture changes.
        repaint_requested = app.take_messages();
      }
      if (!pacer.should_draw(now, input_seen, repaint_requested, deadline_due)) continue;
      repaint->clear_deadline_if_due(now);

      if (stats) stats->frame_started();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplGlfw_NewFrame();
      convert_io_to_points(metrics);
      ImGui::NewFrame();
      view.window_focused = window_in_use(window);
      view.pointer_in_window = input_watch.pointer_inside;
      std::vector<KeyEvent> keys;
      keys.swap(input_watch.keys);
      view.key_events = &keys;
      ui::run_frame(app, view);
      ImGui::Render();
      cursors.apply(window, ImGui::GetMouseCursor());

      glfwGetFramebufferSize(window, &framebuffer_width, &framebuffer_height);
      glViewport(0, 0, framebuffer_width, framebuffer_height);
      glClearColor(15 / 255.0f, 15 / 255.0f, 20 / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      glfwSwapBuffers(window);
      if (stats) stats->frame_ended();
    }
    app.on_exit();
    if (stats) stats->report(stderr);
  }
  // The link worker may still hold a repaint handle; it must not touch the window system now.
  repaint->set_waker({});

  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return exit_status;
}

}  // namespace ondalink
