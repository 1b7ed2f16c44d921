#include "gui/view/paint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

namespace ondalink::ui {

ImFont* font_of(const View& view, const TextStyle& style) {
  return view.fonts ? view.fonts->get(style.size, style.style) : ImGui::GetFont();
}

ImVec2 measure_text(const View& view, std::string_view text, const TextStyle& style) {
  const std::string shown = display_text(text);
  ImFont* font = font_of(view, style);
  const float size = view.fonts ? style.size : ImGui::GetFontSize();
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.c_str(), shown.c_str() + shown.size());
}

void paint_text(const View& view, ImDrawList* draw, ImVec2 position, std::string_view text, const TextStyle& style) {
  const std::string shown = display_text(text);
  ImFont* font = font_of(view, style);
  const float size = view.fonts ? style.size : ImGui::GetFontSize();
  draw->AddText(font, size, position, style.colour, shown.c_str(), shown.c_str() + shown.size());
}

std::string fit_text(const View& view, std::string_view text, const TextStyle& style, float width) {
  if (measure_text(view, text, style).x <= width) return std::string(text);
  std::string cut(text);
  while (!cut.empty()) {
    // Drops one character: its continuation bytes, then its lead byte.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    if (measure_text(view, cut + "…", style).x <= width) return cut + "…";
  }
  return "…";
}

void styled_text(const View& view, std::string_view text, const TextStyle& style) {
  const ImVec2 size = measure_text(view, text, style);
  const ImVec2 position = ImGui::GetCursorScreenPos();
  ImGui::Dummy(size);
  paint_text(view, ImGui::GetWindowDrawList(), position, text, style);
  view.record(text);
}

void space(float points) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  ImGuiWindowTempData& dc = window->DC;
  // ImGui has already put the cursor ItemSpacing.y below the last line; the gap counts
  // from that line's bottom instead, and joins the line so that the next space adds to it.
  dc.PrevLineSize.y += points;
  const float bottom = dc.CursorPosPrevLine.y + dc.PrevLineSize.y;
  dc.CursorPos.y = bottom;
  dc.CursorMaxPos.y = std::max(dc.CursorMaxPos.y, bottom);
}

void reserve_block(const ImRect& block) {
  ImGui::SetCursorScreenPos(block.Min);
  // A row left open by SameLine() would otherwise lend the block its height.
  ImGui::GetCurrentWindow()->DC.CurrLineSize.y = 0.0f;
  ImGui::Dummy(block.GetSize());
}

void separator_line(float width) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, 1.0f));
  ImGui::GetWindowDrawList()->AddLine(ImVec2(start.x, start.y), ImVec2(start.x + width, start.y),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

void row_separator() {
  ImGui::SameLine(0.0f, 6.0f);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine(0.0f, 6.0f);
}

}  // namespace ondalink::ui
