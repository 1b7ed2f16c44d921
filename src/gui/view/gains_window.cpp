/*
 * Draws a column of level faders, a row of on/off buttons and a closing button, driven by two
 * tables. For each fader the current level is read from App, the pointer or wheel may replace it,
 * and the result is painted at once and sent back if it differs. Levels run from 0 to 255 and are
 * shown as percentages. Nothing is stored here between frames, apart from the item state ImGui
 * keeps under each fader's id.
 */
#include "gui/view/gains_window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "gui/view/console_button.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

constexpr ImU32 kBlue = IM_COL32(13, 71, 161, 255);
constexpr ImU32 kRed = IM_COL32(183, 28, 28, 255);

// Ties a caption to the level it controls. The caption also forms the ImGui id, so two faders must
// not share one.
struct Fader {
  const char* label;
  Level level;
  ImU32 fill;
};

// The table order is the order on screen; a new row adds a working fader, as the drawing loop
// takes its count from the table.
const Fader kFaders[] = {
    {"Volume / AF Gain", Level::AfGain, kBlue},
    {"Gain Réception RF", Level::RfGain, kBlue},
    {"Squelch", Level::Squelch, kBlue},
    {"Gain Microphone", Level::MicGain, kBlue},
    {"Niveau Compresseur", Level::CompLevel, kBlue},
    {"Niveau Moniteur", Level::MonitorLevel, kBlue},
    {"Puissance Émission RF", Level::RfPower, kRed},
    {"Volume Carte Son USB (RX)", Level::UsbRxLevel, kBlue},
    {"Modulation Carte Son USB (TX)", Level::UsbTxLevel, kRed},
    {"Niveau Réduction de Bruit (NR)", Level::NoiseReductionLevel, kBlue},
    {"Niveau Suppresseur de Bruit (NB)", Level::NoiseBlankerLevel, kBlue},
};

constexpr ImU32 kGreen = IM_COL32(46, 125, 50, 255);

struct SwitchButton {
  const char* label;
  Switch which;
};

// The button width is derived from the number of entries, so a longer table makes narrower
// buttons.
const SwitchButton kSwitchButtons[] = {
    {"NR", Switch::NoiseReduction},
    {"NB", Switch::NoiseBlanker},
    {"ANF", Switch::AutoNotch},
};

constexpr float kBarHeight = 14.0f;

// The value the bar asks for in this frame, if any: the pointer's place while the bar
// is held (also outside it), otherwise one percent per wheel notch over it.
std::optional<std::uint8_t> fader_input(const ImRect& bar, std::uint8_t value, bool held, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  if (held) {
    // Without a usable pointer position the level stays as it is, rather than jumping to an end of
    // the bar.
    if (!ImGui::IsMousePosValid(&io.MousePos)) return std::nullopt;
    const double width = bar.GetWidth();
    // Dragging beyond either end holds the level at 0 or 255. On a bar 200 points wide, a pointer
    // 50 points in gives 0.25 × 255 = 63.75, rounded to 64. The width test avoids a division by
    // zero.
    const double t = width > 0 ? std::clamp((io.MousePos.x - bar.Min.x) / width, 0.0, 1.0) : 0.0;
    return static_cast<std::uint8_t>(std::lround(t * 255.0));
  }
  if (hovered && io.MouseWheel != 0.0f) {
    // Just the direction of the wheel counts, so a fast turn reported as 3 notches in one frame
    // still moves one percent.
    return level_of_percent(level_percent(value) + (io.MouseWheel > 0.0f ? 1 : -1));
  }
  return std::nullopt;
}

void paint_bar(ImDrawList* draw, const ImRect& bar, std::uint8_t value, ImU32 fill, bool lit) {
  const ImVec2 p0 = bar.Min;
  const ImVec2 p1 = bar.Max;
  draw->AddRectFilled(p0, p1, colour(15, 15, 18), 3.0f);
  draw->AddRect(p0, p1, colour(45, 45, 50), 3.0f, 0, 1.0f);
  const float x = p0.x + static_cast<float>(value) / 255.0f * bar.GetWidth();
  // At level 0 there is no fill to draw, but the handle below is still painted.
  if (x > p0.x) {
    draw->AddRectFilled(p0, ImVec2(x, p1.y), fill, 3.0f);
    draw->AddRectFilled(p0, ImVec2(x, p0.y + 4), colour(96, 96, 96, 30), 1.0f);
  }
  // The handle is 8 points wide around x, cut so that it sticks out of the bar by at most 2: at
  // level 0 it spans -2 to 4.
  const ImVec2 h0(std::max(x - 4, p0.x - 2), p0.y - 2);
  const ImVec2 h1(std::min(x + 4, p1.x + 2), p1.y + 2);
  draw->AddRectFilled(h0, h1, colour(180, 180, 185), 2.0f);
  draw->AddRect(h0, h1, colour(50, 50, 55), 2.0f, 0, 1.0f);
  draw->AddLine(ImVec2(x, p0.y - 1), ImVec2(x, p1.y + 1), colour(30, 30, 35), 1.5f);
  // Painted last so that the highlight lies over the fill and the handle.
  if (lit) draw->AddRect(p0, p1, colour(255, 255, 255), 3.0f, 0, 1.0f);
}

// One labelled fader across `width`. Returns the new value when the operator changed it.
std::optional<std::uint8_t> level_fader(const View& view, const Fader& fader, std::uint8_t value, float width) {
  const TextStyle label_style{11.0f, FontStyle::Strong, colour(220, 220, 220)};
  const TextStyle percent_style{11.0f, FontStyle::Strong, fader.fill};
  const ImVec2 row = ImGui::GetCursorScreenPos();
  // The caption's height is measured before anything is drawn, since the bar below it is placed
  // first.
  const float row_height = measure_text(view, fader.label, label_style).y;
  const ImRect bar(ImVec2(row.x, row.y + row_height + 2), ImVec2(row.x + width, row.y + row_height + 2 + kBarHeight));

  // The bar goes in first, so that the percentage above it already shows this frame's value.
  const std::string name = std::string("fader ") + fader.label;
  const ImGuiID id = ImGui::GetID(name.c_str());
  ImGui::SetCursorScreenPos(bar.Min);
  ImGui::ItemSize(bar.GetSize());
  bool hovered = false;
  bool held = false;
  // False when the bar is clipped away; hovered and held then stay false and the fader ignores the
  // pointer.
  if (ImGui::ItemAdd(bar, id)) {
    // ImGui hands out whole-point pointer positions and leaves an item's right edge
    // outside it: the bar takes that edge too, so that a click can reach 255.
    const ImRect sensed(bar.Min, ImVec2(bar.Max.x + 1, bar.Max.y));
    // On a 200-point bar, the last point inside gives 199 / 200 × 255, rounded to 254; the extra
    // edge gives 255.
    ImGui::ButtonBehavior(sensed, id, &hovered, &held);
  }
  view.record(name);
  // Applies to the last item, so it must follow the bar directly, before the caption is drawn.
  ImGui::SetItemUsingMouseWheel();  // the wheel moves the fader, it does not scroll the window
  std::optional<std::uint8_t> changed = fader_input(bar, value, held, hovered);
  // A pointer resting on the current level would otherwise report a change in each frame. An empty
  // optional never equals a value, so it passes through untouched.
  if (changed == value) changed.reset();
  const std::uint8_t shown = changed.value_or(value);
  paint_bar(ImGui::GetWindowDrawList(), bar, shown, fader.fill, held || hovered);

  ImGui::SetCursorScreenPos(row);
  styled_text(view, fader.label, label_style);
  const std::string percent = std::to_string(level_percent(shown)) + " %";
  const ImVec2 percent_size = measure_text(view, percent, percent_style);
  // Right-aligned, but at least 6 points after the caption: in a row 200 wide, a 30-point
  // percentage starts at 170, or at 186 if the caption ends at 180.
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetItemRectMax().x + 6, row.x + width - percent_size.x), row.y));
  styled_text(view, percent, percent_style);
  // The cursor has jumped between bar and caption; this claims the whole fader as one block for
  // whatever follows.
  reserve_block(ImRect(row, bar.Max));
  return changed;
}

}  // namespace

void draw_gains_window(App& app, const View& view, bool& close) {
  const float width = ImGui::GetContentRegionAvail().x;
  for (std::size_t i = 0; i < std::size(kFaders); ++i) {
    const Fader& fader = kFaders[i];
    if (const auto value = level_fader(view, fader, app.level(fader.level), width)) app.set_level(fader.level, *value);
    if (i + 1 < std::size(kFaders)) space(8);
  }
  space(12);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Three buttons have two gaps between them: a width of 316 with a spacing of 8 gives (316 - 16)
  // / 3 = 100 points each.
  const float button_width = (width - spacing * (std::size(kSwitchButtons) - 1)) / std::size(kSwitchButtons);
  for (std::size_t i = 0; i < std::size(kSwitchButtons); ++i) {
    const SwitchButton& entry = kSwitchButtons[i];
    if (i > 0) ImGui::SameLine();
    const bool on = app.is_on(entry.which);
    // Asks for the opposite of the state just read; the button's look follows App's answer in the
    // next frame.
    if (console_button(view, entry.label, on, kGreen, button_width, 22)) app.set_switch(entry.which, !on);
  }
  space(12);
  // The flag is set on a click and otherwise left as the caller passed it.
  if (button(view, "Fermer", ImVec2(ImGui::GetContentRegionAvail().x, 0))) close = true;
}

}  // namespace ondalink::ui
