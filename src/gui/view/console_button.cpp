/*
 * Paints the radio controls' push button and two round lamps by hand over invisible ImGui items.
 * ImGui supplies the layout, pointer sensing and clicks, while the look is built from shapes on
 * the window's draw list, from back to front. The widgets keep no state: the caller passes in
 * whether a button or lamp is on, and acts on the returned click.
 */
#include "gui/view/console_button.hpp"

#include <imgui_internal.h>

#include <string>

#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

// "NR##main" gives "NR"; a label without "##" is returned whole. The result is a view into the
// label, valid as long as the label's text.
std::string_view shown_part(std::string_view label) {
  const auto hidden = label.find("##");
  return hidden == std::string_view::npos ? label : label.substr(0, hidden);
}

// Only the first line break splits the text. The two lines are centred separately across, and as
// one block vertically: with heights of 11 and 13 around y = 50, they start at 38 and 49.
void paint_label(const View& view, ImDrawList* draw, const ImRect& face, std::string_view text) {
  const TextStyle style{11.0f, FontStyle::Regular, colour(255, 255, 255)};
  const auto line_break = text.find('\n');
  if (line_break == std::string_view::npos) {
    const ImVec2 size = measure_text(view, text, style);
    paint_text(view, draw, ImVec2(face.GetCenter().x - size.x / 2, face.GetCenter().y - size.y / 2), text, style);
    return;
  }
  const std::string_view first = text.substr(0, line_break);
  const std::string_view second = text.substr(line_break + 1);
  const ImVec2 a = measure_text(view, first, style);
  const ImVec2 b = measure_text(view, second, style);
  const float top = face.GetCenter().y - (a.y + b.y) / 2;
  paint_text(view, draw, ImVec2(face.GetCenter().x - a.x / 2, top), first, style);
  paint_text(view, draw, ImVec2(face.GetCenter().x - b.x / 2, top + a.y), second, style);
}

// Reserves a square of `side` points that senses the pointer without reacting to clicks.
ImVec2 reserve_lamp(const View& view, float side, const char* id) {
  const ImVec2 position = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton(id, ImVec2(side, side), ImGuiButtonFlags_None);
  view.record(id);
  // Returns the square's centre, from which the lamps draw their circles.
  return ImVec2(position.x + side / 2, position.y + side / 2);
}

}  // namespace

bool console_button(const View& view, std::string_view label, bool active, ImU32 active_fill, float width,
                    float height) {
  // The whole label, hidden part included, is the ImGui id, so buttons showing the same text can
  // be told apart. The copy supplies the terminating zero that a string_view does not promise.
  const std::string id(label);
  const ImVec2 position = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, height));
  view.record(label);
  const bool hovered = ImGui::IsItemHovered();
  const bool held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImRect rect(position, ImVec2(position.x + width, position.y + height));
  // The dark shadow lies 1.5 points below the button and stays put, so a face moved down by 1
  // point covers most of it and looks pushed in.
  draw->AddRectFilled(ImVec2(rect.Min.x, rect.Min.y + 1.5f), ImVec2(rect.Max.x, rect.Max.y + 1.5f),
                      colour(15, 15, 18), 4.0f);
  const bool pressed_look = active || held;
  // The painted face moves but the sensed rectangle does not, so pressing near an edge cannot make
  // the pointer fall off the button.
  ImRect face = rect;
  if (pressed_look) face.Translate(ImVec2(0, 1));
  draw->AddRectFilled(face.Min, face.Max, active ? active_fill : colour(50, 50, 55), 4.0f);
  const ImVec2 corner(face.Min.x + 1, face.Min.y + 1);
  // Lines along the top and left edges suggest light from the upper left: bright for a raised
  // face, dark for a sunken one.
  const ImU32 bevel = pressed_look ? colour(10, 10, 12) : colour(90, 90, 95);
  const float bevel_width = pressed_look ? 1.2f : 1.0f;
  draw->AddLine(corner, ImVec2(face.Max.x - 1, face.Min.y + 1), bevel, bevel_width);
  draw->AddLine(corner, ImVec2(face.Min.x + 1, face.Max.y - 1), bevel, bevel_width);
  draw->AddRect(face.Min, face.Max, colour(30, 30, 35), 4.0f, 0, 1.0f);
  // A faint veil marks the hover; an active button keeps its fill colour unaltered.
  if (!active && hovered) draw->AddRectFilled(face.Min, face.Max, colour(69, 69, 69, 15), 4.0f);
  paint_label(view, draw, face, shown_part(label));
  return clicked;
}

void link_lamp(const View& view, LampState state) {
  const ImVec2 c = reserve_lamp(view, 14.0f, "##link_lamp");
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The red of Off is the starting value, and the two other states replace it.
  ImU32 halo = colour(98, 19, 17, 40);
  ImU32 light = colour(229, 57, 53);
  if (state == LampState::On) {
    halo = colour(0, 99, 47, 40);
    light = colour(0, 230, 118);
  } else if (state == LampState::Waiting) {
    halo = colour(110, 77, 0, 40);
    light = colour(255, 179, 0);
  }
  draw->AddCircleFilled(c, 6.5f, halo);
  draw->AddCircleFilled(c, 4.0f, light);
  draw->AddCircle(c, 4.0f, colour(30, 30, 35), 0, 1.0f);
}

void vfo_lamp(const View& view, bool on) {
  // The id carries the state, so the recorded name tells whether the lamp is lit.
  const ImVec2 c = reserve_lamp(view, 12.0f, on ? "##vfo_lamp_on" : "##vfo_lamp_off");
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (on) draw->AddCircleFilled(c, 5.5f, colour(0, 99, 47, 40));
  draw->AddCircleFilled(c, 3.5f, on ? colour(0, 230, 118) : colour(80, 80, 85));
  draw->AddCircle(c, 3.5f, colour(30, 30, 35), 0, 1.0f);
}

}  // namespace ondalink::ui
