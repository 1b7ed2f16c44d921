/*
 * Draws the column from top to bottom: two VFO panels, the frequency display, the knob and the
 * mode rows inside a card, then the RX/TX row under it. The panels and the display are painted at
 * computed screen positions and then hand their rectangle to reserve_block(). Digit, knob and
 * transmit input goes to App at once, while a click on a VFO's button is held until the card has
 * ended. The hover state found when the card ends drives the blinking digit in the next frame.
 */
#include "gui/view/vfo_card.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/tuning_steps.hpp"
#include "gui/view/card.hpp"
#include "gui/view/console_button.hpp"
#include "gui/view/cursors.hpp"
#include "gui/view/operating_rows.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

constexpr ImU32 kGreen = IM_COL32(0, 230, 118, 255);
const TextStyle kDigitStyle{36.0f, FontStyle::Strong, IM_COL32(120, 255, 180, 255)};
const TextStyle kDotStyle{36.0f, FontStyle::Regular, IM_COL32(120, 255, 180, 255)};
const TextStyle kMhzStyle{22.0f, FontStyle::Regular, IM_COL32(80, 180, 120, 255)};
const TextStyle kStepStyle{11.0f, FontStyle::Italic, IM_COL32(80, 180, 120, 255)};

// Places the cursor so that an item of `width` is centred in the card.
void centre(float left, float available, float width) {
  // An item wider than the card starts at the left edge instead of before it. An item of 120 in a
  // width of 300 starts 90 pixels in.
  ImGui::SetCursorScreenPos(ImVec2(left + std::max(0.0f, (available - width) / 2), ImGui::GetCursorScreenPos().y));
}

// One VFO's panel. Returns true when its "Activer" was clicked.
bool vfo_panel(const View& view, const RadioState& radio, int vfo, float left, float width) {
  // Index 0 is VFO A, and any other value is drawn as B.
  const bool active = radio.active_vfo == vfo;
  const std::uint64_t hz = vfo == 0 ? radio.frequency_a : radio.frequency_b;
  const Mode mode = vfo == 0 ? radio.mode_a : radio.mode_b;
  const int filter = vfo == 0 ? radio.filter_a : radio.filter_b;

  const TextStyle title{12.0f, FontStyle::Strong, active ? colour(255, 255, 255) : colour(160, 160, 160)};
  const TextStyle frequency{13.0f, FontStyle::MonoStrong, colour(255, 255, 255)};
  const TextStyle details{10.0f, FontStyle::Regular, colour(160, 160, 160)};
  const TextStyle actif{10.0f, FontStyle::Italic, colour(0, 255, 0)};
  const std::string frequency_text = dotted_frequency(hz) + " MHz";
  const std::string details_text = "[" + std::string(mode_text(mode)) + " / FIL" + std::to_string(filter) + "]";

  // The minimum of 12 is the lamp's height. The 12 added to the rectangle below is 6 pixels of
  // padding above the row and 6 under it.
  const float row_height = std::max({measure_text(view, frequency_text, frequency).y, ImGui::GetFrameHeight() - 4, 12.0f});
  const ImVec2 top_left(left, ImGui::GetCursorScreenPos().y);
  const ImVec2 bottom_right(left + width, top_left.y + row_height + 12);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(top_left, bottom_right, active ? colour(33, 33, 38) : colour(18, 18, 22), 4.0f);
  draw->AddRect(top_left, bottom_right, active ? kGreen : colour(45, 45, 50), 4.0f, 0, 1.0f);

  const float centre_y = top_left.y + 6 + row_height / 2;
  // Centres an item of the given height on the row's middle line. The x position is advanced by
  // hand after each item, as every call here overrides where ImGui would have put the next one.
  auto at = [&](float x, float height) { ImGui::SetCursorScreenPos(ImVec2(x, centre_y - height / 2)); };
  float x = left + 8;
  at(x, 12);
  vfo_lamp(view, active);
  x += 12 + 2;
  const char* name = vfo == 0 ? "VFO A" : "VFO B";
  at(x, measure_text(view, name, title).y);
  styled_text(view, name, title);
  x += measure_text(view, name, title).x + 6;
  at(x, measure_text(view, frequency_text, frequency).y);
  styled_text(view, frequency_text, frequency);
  x += measure_text(view, frequency_text, frequency).x + ImGui::GetStyle().ItemSpacing.x;
  at(x, measure_text(view, details_text, details).y);
  styled_text(view, details_text, details);
  x += measure_text(view, details_text, details).x + ImGui::GetStyle().ItemSpacing.x;

  bool clicked = false;
  const float right = left + width - 8;
  if (active) {
    const float w = measure_text(view, "actif", actif).x;
    // Aligned to the right edge, unless the details reach further: then x wins, so the word never
    // covers them.
    at(std::max(x, right - w), measure_text(view, "actif", actif).y);
    styled_text(view, "actif", actif);
  } else {
    // ImGui hides what follows "##" but includes it in the id, which keeps the two buttons apart.
    // The width is therefore measured from the visible part alone.
    const char* label = vfo == 0 ? "Activer##A" : "Activer##B";
    const float w = ImGui::CalcTextSize("Activer").x + 2 * ImGui::GetStyle().FramePadding.x;
    at(std::max(x, right - w), ImGui::GetFontSize());
    clicked = small_button(view, label);
  }
  // record() stores the last ImGui item, so it has to come after the block for the whole panel.
  reserve_block(ImRect(top_left, bottom_right));
  view.record(vfo == 0 ? "VFO panel A" : "VFO panel B");
  return clicked;
}

// The large display: digits that pick the step, then the step's name.
void frequency_display(App& app, const View& view, float left, float width) {
  const RadioState& radio = app.radio();
  const std::string digits = frequency_digits(radio.frequency);
  const int count = static_cast<int>(digits.size());
  // Both this and the step's name are read before the digits handle clicks, so a newly picked step
  // shows from the next frame.
  const std::optional<int> step_position = step_digit(radio.vfo_step, count);
  // The phase changes every quarter of a second: at 1.10 s the product is 4.4, floored to an even
  // 4 and dark; at 1.30 s it is 5 and lit.
  const bool blink_dark = app.over_frequency_display() && static_cast<int>(std::floor(ImGui::GetTime() * 4.0)) % 2 == 0;

  // Adds up the same widths and 1-pixel gaps that the drawing loop below uses. The two must change
  // together, or the row is no longer centred. Dots go before positions 2 and 5, so the digits
  // 14074000 read 14.074.000.
  float row_width = measure_text(view, " MHz", kMhzStyle).x;
  for (int i = 0; i < count; ++i) {
    if (i == 2 || i == 5) row_width += measure_text(view, ".", kDotStyle).x + 1;
    row_width += measure_text(view, std::string(1, digits[static_cast<std::size_t>(i)]), kDigitStyle).x + 1;
  }
  const std::string step_text = "TUNING STEP: " + std::string(step_name(radio.vfo_step));
  const float digit_height = measure_text(view, "0", kDigitStyle).y;
  const float step_height = measure_text(view, step_text, kStepStyle).y;

  const ImVec2 top_left(left, ImGui::GetCursorScreenPos().y);
  const ImVec2 bottom_right(left + width, top_left.y + 18 + digit_height + 4 + step_height + 18);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(top_left, bottom_right, colour(5, 12, 8), 6.0f);
  draw->AddRect(top_left, bottom_right, colour(40, 40, 45), 6.0f, 0, 3.0f);

  float x = left + std::max(14.0f, (width - row_width) / 2);
  const float y = top_left.y + 18;
  for (int i = 0; i < count; ++i) {
    if (i == 2 || i == 5) {
      paint_text(view, draw, ImVec2(x, y), ".", kDotStyle);
      x += measure_text(view, ".", kDotStyle).x + 1;
    }
    const std::string digit(1, digits[static_cast<std::size_t>(i)]);
    const ImVec2 size = measure_text(view, digit, kDigitStyle);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    // The position is part of the id because equal digits in one frequency would otherwise share
    // it.
    const std::string id = "digit " + std::to_string(i);
    // The invisible button only takes the mouse; the digit is painted over it further down. The
    // position counts from the left, so App also needs the number of digits.
    if (ImGui::InvisibleButton(id.c_str(), size)) app.select_step_digit(i, count);
    view.record(id);
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    TextStyle style = kDigitStyle;
    // An empty step_position equals no index, so no digit is highlighted when the step matches
    // none.
    if (step_position == i) style.colour = blink_dark ? colour(30, 45, 35) : colour(255, 235, 59);
    paint_text(view, draw, ImVec2(x, y), digit, style);
    x += size.x + 1;
  }
  const ImVec2 mhz = measure_text(view, " MHz", kMhzStyle);
  paint_text(view, draw, ImVec2(x, y + digit_height - mhz.y - 4), " MHz", kMhzStyle);

  const float step_width = measure_text(view, step_text, kStepStyle).x;
  ImGui::SetCursorScreenPos(ImVec2(left + (width - step_width) / 2, y + digit_height + 4));
  styled_text(view, step_text, kStepStyle);
  reserve_block(ImRect(top_left, bottom_right));
  view.record("frequency display");
}

// An invisible item of 120 by 100 takes the mouse and the circles are painted over it. ImGui keeps
// the item active while the button is held, so a drag goes on after the pointer has left the knob.
void tuning_knob(App& app, const View& view, float left, float width) {
  centre(left, width, 120);
  ImGui::InvisibleButton("knob", ImVec2(120, 100));
  view.record("knob");
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(kGrabCursor);
  if (ImGui::IsItemActive()) {
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    // Only this frame's movement is passed on, so App has to add up the drag itself.
    app.drag_knob(delta.x, delta.y);
  }
  // The middle of the 120 by 100 item: the outer circle fills its height and leaves 10 pixels free
  // on each side.
  const ImVec2 c(ImGui::GetItemRectMin().x + 60, ImGui::GetItemRectMin().y + 50);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddCircleFilled(c, 50, colour(15, 15, 18), 64);
  draw->AddCircleFilled(c, 48, colour(45, 45, 48), 64);
  draw->AddCircle(c, 44, colour(30, 30, 35), 64, 1.5f);
  draw->AddCircle(c, 40, colour(55, 55, 58), 64, 1.0f);
  draw->AddCircleFilled(c, 38, colour(25, 25, 28), 64);
  // The angle is in radians. Screen y grows downwards, so 0 points right and a growing angle turns
  // clockwise. With radius 7 at distance 33, the marker just touches the ring at 40.
  const ImVec2 marker(c.x + 33 * std::cos(app.knob_angle()), c.y + 33 * std::sin(app.knob_angle()));
  draw->AddCircleFilled(marker, 7, colour(10, 10, 12), 24);
  draw->AddCircle(marker, 7, colour(85, 85, 90), 24, 1.5f);
}

void rx_tx_row(App& app, const View& view, float width) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6));
  const bool keyed = app.radio().ptt_active;
  // The microphone label takes precedence over the keyed one, while the lit state follows
  // ptt_active alone.
  const std::string label = app.transmit().microphone ? std::string(kMicrophoneTxLabel) : keyed ? "TX ACTIF" : "RX ACTIF";
  // Leaves room for the lock button of 70 and the spacing of 6 pushed above: a width of 300 gives
  // 224 here.
  if (console_button(view, label, keyed, colour(200, 40, 40), std::max(10.0f, width - 70 - 6), 32)) {
    app.toggle_ptt();
  }
  ImGui::SameLine();
  if (console_button(view, app.radio().tx_lock ? "LOCK\nON" : "LOCK\nOFF", app.radio().tx_lock, colour(255, 145, 0), 70, 32)) {
    app.toggle_tx_lock();
  }
  ImGui::PopStyleVar();
}

}  // namespace

// The group makes the card and the row under it a single item in the caller's layout.
void draw_vfo_column(App& app, const View& view, float width) {
  ImGui::BeginGroup();
  std::optional<std::uint8_t> selected;
  Card card(view, "card vfo", width);
  const float left = card.content_left();
  const float inner = card.content_width();

  const TextStyle heading{kBodyFontSize, FontStyle::Strong, colour(220, 220, 220)};
  centre(left, inner, measure_text(view, "ETAT DOUBLE VFO", heading).x);
  styled_text(view, "ETAT DOUBLE VFO", heading);
  space(5);
  if (vfo_panel(view, app.radio(), 0, left, inner)) selected = 0;
  space(4);
  // The panel call has to stay on the left of &&: the other way round, a click on A would skip
  // drawing B for that frame.
  if (vfo_panel(view, app.radio(), 1, left, inner) && !selected) selected = 1;
  space(8);
  frequency_display(app, view, left, inner);
  space(12);
  tuning_knob(app, view, left, inner);
  space(10);
  ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
  separator_line(inner);
  draw_vfo_row(app, view, inner);
  space(8);
  separator_line(inner);
  const TextStyle mode_heading{kBodyFontSize, FontStyle::Strong, colour(100, 200, 255)};
  centre(left, inner, measure_text(view, "MODE & DATA", mode_heading).x);
  styled_text(view, "MODE & DATA", mode_heading);
  space(6);
  draw_mode_rows(app, view, inner);

  // Ending the card here leaves the RX/TX row outside it, and so outside the area that makes the
  // step digit blink.
  app.set_over_frequency_display(card.end());
  // Applied only now, so a VFO click does not change the state halfway through drawing the card.
  if (selected) app.select_vfo(*selected);

  space(10);
  rx_tx_row(app, view, width);
  ImGui::EndGroup();
}

}  // namespace ondalink::ui
