#pragma once

#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/meter_scales.hpp"
#include "gui/view/widgets.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

// A colour as the draw list wants it. Quadruples with alpha below 255 are already
// premultiplied and painted as they are.
inline ImU32 colour(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }
inline ImU32 colour(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
inline ImVec4 colour_vec(Rgba c) { return ImGui::ColorConvertU32ToFloat4(colour(c)); }

struct TextStyle {
  float size = kBodyFontSize;
  FontStyle style = FontStyle::Regular;
  ImU32 colour = IM_COL32(255, 255, 255, 255);
};

// The font of a style; the current font when the view has no font library (tests of layout only).
ImFont* font_of(const View& view, const TextStyle& style);
ImVec2 measure_text(const View& view, std::string_view text, const TextStyle& style);

// The text, or as much of it as fits in `width` followed by an ellipsis (cut at a
// character boundary).
std::string fit_text(const View& view, std::string_view text, const TextStyle& style, float width);

// A label in the layout, in a given style; recorded under `text`.
void styled_text(const View& view, std::string_view text, const TextStyle& style);
// Text painted at a position, outside the layout.
void paint_text(const View& view, ImDrawList* draw, ImVec2 position, std::string_view text, const TextStyle& style);

// An empty gap of exactly `points` between the bottom of the last item and the top of
// the next one in the current (vertical) layout, whatever ItemSpacing.y is in force.
// Consecutive spaces add up.
void space(float points);
// Takes `block`, painted by hand at chosen positions, into the layout as one item (the
// last item, for GetItemRect* and recording), so that what follows starts below it.
void reserve_block(const ImRect& block);
// A vertical separator in a horizontal row, with 6 points on each side.
void row_separator();
// A horizontal separator line `width` points long, from the cursor.
void separator_line(float width);

}  // namespace ondalink::ui
