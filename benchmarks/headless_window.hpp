#pragma once

// A headless ImGui window that draws the application's real frames.
#include <vector>

#include <imgui.h>

#include "app/app.hpp"
#include "gui/view/frame.hpp"
#include "gui/fonts/fonts.hpp"
#include "temporary_directory.hpp"

namespace ondalink::bench {

// An application with no serial ports and its database in `directory`.
inline AppServices services_in(const TemporaryDirectory& directory) {
  AppServices services;
  services.list_ports = [] { return std::vector<SerialPortInfo>{}; };
  services.database = directory.database();
  services.share_radio = false;
  return services;
}

// The program's fonts and an ImGui context of the window's size, without a renderer.
class HeadlessWindow {
 public:
  HeadlessWindow() : fonts_(ui::FontLibrary::load(atlas_, 1.0f)), context_(ImGui::CreateContext(&atlas_)) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1120, 800);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~HeadlessWindow() { ImGui::DestroyContext(context_); }
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  void frame(App& app) {
    ImGui::NewFrame();
    ui::run_frame(app, ui::View{&fonts_, nullptr});
    ImGui::Render();
  }

 private:
  ImFontAtlas atlas_;
  ui::FontLibrary fonts_;
  ImGuiContext* context_;
};

}  // namespace ondalink::bench
