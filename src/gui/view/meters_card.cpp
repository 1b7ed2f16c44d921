/*
 * Paints a card of bar meters from the radio state, choosing which ones by whether the radio is
 * transmitting. Each meter is a title and value line above a segmented bar; the scale tables
 * supply the texts, colours and number of lit segments, while the geometry is worked out here. It
 * reads App and changes nothing in it.
 */
#include "gui/view/meters_card.hpp"

#include <imgui_internal.h>

#include <string>

#include "app/meter_scales.hpp"
#include "gui/view/card.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

void meter(const View& view, MeterKindShown kind, std::uint8_t reading, float width) {
  const MeterScale& scale = meter_scale(kind);
  const TextStyle title{11.0f, FontStyle::Strong, colour(220, 220, 220)};
  // The S-meter's value changes colour with the reading; the other kinds keep the fixed colour of
  // their scale.
  const Rgba value_rgba = kind == MeterKindShown::SMeter ? s_meter_colour(reading) : scale.value_colour;
  const TextStyle value{11.0f, FontStyle::Strong, colour(value_rgba)};
  const std::string text = meter_text(kind, reading);

  const ImVec2 row = ImGui::GetCursorScreenPos();
  styled_text(view, scale.title, title);
  const ImVec2 value_size = measure_text(view, text, value);
  const float title_height = measure_text(view, scale.title, title).y;
  const float row_height = std::max(title_height, value_size.y);
  // Right-aligns the value but keeps it 6 points clear of the title. In a width of 200, a value 40
  // wide starts at 160; if the title ends at 170, it starts at 176 and runs past the edge.
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetItemRectMax().x + 6, row.x + width - value_size.x),
                                   row.y + (row_height - value_size.y) / 2));
  styled_text(view, text, value);
  // The title and value were placed separately; this makes them one item of the row's full height,
  // so the bar starts below the taller of the two.
  reserve_block(ImRect(row, ImVec2(row.x + width, row.y + row_height)));
  space(2);

  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const ImVec2 p1(p0.x + width, p0.y + 14);
  ImGui::Dummy(ImVec2(width, 14));
  view.record(std::string("bar ") + std::string(scale.title));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(p0, p1, colour(18, 18, 22), 4.0f);
  draw->AddRect(p0, p1, colour(45, 45, 50), 4.0f, 0, 1.0f);
  const int lit = lit_segments(reading, scale.full_scale);
  // The 3 is a margin of 1.5 at both ends and the 34.5 is 23 gaps of 1.5, the number between 24
  // segments, so it must change along with kMeterSegments. With 24 segments, a width of 229.5
  // leaves 192, or 8 for each.
  const float w = (width - 3.0f - 34.5f) / kMeterSegments;
  for (int i = 0; i < kMeterSegments; ++i) {
    const float x = p0.x + 1.5f + static_cast<float>(i) * (1.5f + w);
    draw->AddRectFilled(ImVec2(x, p0.y + 2), ImVec2(x + w, p1.y - 2), colour(segment_colour(i, i < lit)), 1.0f);
  }
}

}  // namespace

void draw_meters_card(const App& app, const View& view, float width) {
  Card card(view, "card meters", width);
  const float inner = card.content_width();
  styled_text(view, "MÉTROLOGIE", TextStyle{kBodyFontSize, FontStyle::Strong, colour(100, 200, 255)});
  space(6);
  const RadioState& r = app.radio();
  // Receiving shows one meter and transmitting four, so the card's contents change height with the
  // PTT.
  if (!r.ptt_active) {
    meter(view, MeterKindShown::SMeter, r.s_meter, inner);
    return;
  }
  meter(view, MeterKindShown::Power, r.po_meter, inner);
  space(6);
  meter(view, MeterKindShown::Swr, r.swr_meter, inner);
  space(6);
  meter(view, MeterKindShown::Alc, r.alc_meter, inner);
  space(6);
  meter(view, MeterKindShown::Compression, r.comp_meter, inner);
}

}  // namespace ondalink::ui
