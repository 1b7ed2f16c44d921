#include "gui/view/wiki_window.hpp"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "gui/view/paint.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

namespace {

constexpr float kTextAreaMaxHeight = 350.0f;
constexpr const char* kReloadLabel = "Recharger info.txt";
constexpr const char* kHint = "(Modifiez le fichier \"info.txt\" de l'application pour éditer ce texte)";

// The help text in the monospace font, wrapped at the width of the area, which is as
// tall as the text up to kTextAreaMaxHeight and scrolls beyond.
void text_area(const App& app, const View& view) {
  const TextStyle style{13.0f, FontStyle::Mono};
  ImFont* font = font_of(view, style);
  const float size = view.fonts ? style.size : ImGui::GetFontSize();
  const std::string shown = display_text(app.wiki_text());
  const char* begin = shown.c_str();
  const char* end = begin + shown.size();

  const float width = ImGui::GetContentRegionAvail().x;
  float height = font->CalcTextSizeA(size, FLT_MAX, width, begin, end).y;
  if (height > kTextAreaMaxHeight) {
    height = kTextAreaMaxHeight;
  } else {
    // ImGui floors a child's size: a fraction lost would bring up a scroll bar.
    height = std::ceil(height);
  }

  ImGui::BeginChild("##wiki_text_area", ImVec2(0.0f, height));
  ImGui::PushFont(font);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(begin, end);
  view.record("wiki text");
  ImGui::PopTextWrapPos();
  ImGui::PopFont();
  ImGui::EndChild();
}

}  // namespace

void draw_wiki_window(App& app, const View& view, bool&) {
  text_area(app, view);
  space(10);

  if (button(view, kReloadLabel)) app.reload_wiki_text();
  const ImRect row = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
  ImGui::SameLine();
  const TextStyle hint_style{11.0f, FontStyle::Italic, colour(160, 160, 160)};
  const float hint_height = measure_text(view, kHint, hint_style).y;
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row.Min.y + (row.GetHeight() - hint_height) / 2));
  styled_text(view, kHint, hint_style);
}

}  // namespace ondalink::ui
