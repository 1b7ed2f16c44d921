/*
 * Draws the side panel: a card with three tabs (bands, memories, schedule search) above a card of
 * stations near the tuned frequency. The lists share clickable_row, which reserves a row, paints
 * it and reports a click. A click inside a list is only noted; the app is told to tune or recall
 * after the loop, so its lists are not changed while they are being walked. ScrollArea gives both
 * cards a scrolling region that fits its contents up to a limit, using the height measured in the
 * previous frame.
 */
#include "gui/view/side_panel.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "database/eibi_on_air.hpp"
#include "app/band_plan.hpp"
#include "app/tuning_steps.hpp"
#include "gui/view/card.hpp"
#include "gui/view/operating_rows.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

const ImU32 kLightBlue = IM_COL32(100, 200, 255, 255);
const ImU32 kOrange = IM_COL32(255, 200, 100, 255);
const ImU32 kWhite = IM_COL32(255, 255, 255, 255);
const ImU32 kGrey = IM_COL32(160, 160, 160, 255);
const ImU32 kDarkGrey = IM_COL32(96, 96, 96, 255);
const ImU32 kGreen = IM_COL32(0, 255, 0, 255);
const ImU32 kYellow = IM_COL32(255, 255, 0, 255);
// The row fills have low alpha, so the card's own colour shows through them.
const ImU32 kHoverA = IM_COL32(61, 61, 61, 12);
const ImU32 kHoverB = IM_COL32(56, 56, 56, 10);
const ImU32 kTunedMemoryFill = IM_COL32(14, 50, 16, 40);
const ImU32 kNearMemoryFill = IM_COL32(25, 60, 79, 20);
const ImU32 kNearMemoryOutline = IM_COL32(69, 142, 182, 120);
const ImU32 kOnAirFill = IM_COL32(15, 53, 17, 45);
const ImU32 kOnAirOutline = IM_COL32(34, 97, 37, 150);

constexpr float kRowHeight = 24.0f;

struct RowPiece {
  std::string text;
  TextStyle style;
};

// A clickable row `width` by 24 points, recorded under `id`, with its pieces of
// text laid out left to right and centred vertically. Returns true when clicked.
struct RowLook {
  std::optional<ImU32> fill;     // always painted
  std::optional<ImU32> outline;  // always painted
  std::optional<ImU32> hover;    // painted while hovered (with a pointing hand)
};

// The invisible button comes first, so the hover state is known before anything is painted. The
// text goes straight to the draw list, leaving the button as ImGui's last item: callers rely on
// this to read the row's rectangle afterwards. The id must be unique within the window.
bool clickable_row(const View& view, const std::string& id, float width, const RowLook& look,
                   std::initializer_list<RowPiece> pieces) {
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  // ImGui does not accept an empty button, so the width is held at 1 or more; p1 below uses the
  // same limit to keep painting and clicking aligned.
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(width, 1.0f), kRowHeight));
  view.record(id);
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 p1(p0.x + std::max(width, 1.0f), p0.y + kRowHeight);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (look.fill) draw->AddRectFilled(p0, p1, *look.fill, 4.0f);
  if (look.outline) draw->AddRect(p0, p1, *look.outline, 4.0f, 0, 1.0f);
  if (hovered && look.hover) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    draw->AddRectFilled(p0, p1, *look.hover, 4.0f);
  }
  // Cuts text that is too long at the row's edge, so a long station name does not run into the
  // button beside it.
  draw->PushClipRect(p0, p1, true);
  float x = p0.x + 4;
  for (const RowPiece& piece : pieces) {
    const ImVec2 size = measure_text(view, piece.text, piece.style);
    paint_text(view, draw, ImVec2(x, p0.y + (kRowHeight - size.y) / 2), piece.text, piece.style);
    view.record(piece.text);
    x += size.x + ImGui::GetStyle().ItemSpacing.x;
  }
  draw->PopClipRect();
  return clicked;
}

// The "ℹ" button that opens a web search for a station.
void web_search_button(App& app, const View& view, const std::string& id, std::string_view name, std::uint64_t hz) {
  // ImGui shows only what precedes "##" but takes the identity from the whole label, so each row's
  // button stays distinct despite the same sign.
  if (button(view, "ℹ##" + id)) app.search_station_on_web(name, hz);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kWebSearchHint);
}

// A child area at most `max_height` high that fits its content from the last frame.
class ScrollArea {
 public:
  // The height is looked up in the parent window's storage, before BeginChild switches windows.
  // The first frame has no measurement and uses max_height. With a limit of 240, content 150 high
  // gives an area of 150 in the next frame, and content 400 high gives 240 with scrolling. The
  // lower limit of 1 matters because BeginChild takes 0 to mean all the remaining space.
  ScrollArea(const char* id, float width, float max_height) : id_(ImGui::GetID(id)) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float last = storage->GetFloat(id_, max_height);
    ImGui::BeginChild(id, ImVec2(width, std::min(max_height, std::max(last, 1.0f))), false);
  }
  ~ScrollArea() {
    // The extent ImGui itself measures to decide on a scroll bar.
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Measured before EndChild, while the child is still the current window; the result is stored
    // after it, back in the parent's storage where the constructor looks.
    const float content = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
    ImGui::EndChild();
    ImGui::GetStateStorage()->SetFloat(id_, content);
  }

 private:
  ImGuiID id_;
};

bool in_any_band(std::uint64_t hz) {
  const auto bands = band_plan();
  return std::any_of(bands.begin(), bands.end(), [&](const Band& b) { return b.contains(hz); });
}

void tab_label(App& app, const View& view, const std::string& label, SideTab tab) {
  const std::string shown = display_text(label);
  // The explicit size limits the selectable to its text. Without it each tab would take the rest
  // of the line and leave no room for the next.
  if (ImGui::Selectable(shown.c_str(), app.side_tab() == tab, 0, ImGui::CalcTextSize(shown.c_str()))) app.select_side_tab(tab);
  view.record(label);
}

void bands_tab(App& app, const View& view) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, ImGui::GetStyle().ItemSpacing.y));
  const float w = ImGui::GetContentRegionAvail().x;
  styled_text(view, "Radioamateurs", TextStyle{kBodyFontSize, FontStyle::Strong, kLightBlue});
  space(4);
  // Widths for rows of five, three and two buttons, after taking off the gaps of 6 set above and a
  // little slack against wrapping or overflow. For a width of 300 they are 54.2, 94.5 and 145.5.
  const float w1 = std::max(10.0f, (w - 24) / 5 - 1);
  const float w2 = std::max(10.0f, (w - 12) / 3 - 1.5f);
  const float w3 = std::max(10.0f, (w - 6) * 0.5f - 1.5f);
  int row = 0;
  bool first_in_row = true;
  for (const Band& band : band_plan()) {
    // Spacing and headings are added where the row number changes, so the band plan has to list
    // its bands grouped by row. The heading belongs to the step into row 2 and would not appear if
    // no band had that row.
    if (band.row != row) {
      if (row == 1) space(6);
      if (row == 2) {
        space(10);
        separator_line(w);
        space(6);
        styled_text(view, "Cibi (11m) & Pirate", TextStyle{kBodyFontSize, FontStyle::Strong, kOrange});
        space(4);
      }
      if (row == 3) space(6);
      row = band.row;
      first_in_row = true;
    }
    if (!first_in_row) ImGui::SameLine();
    first_in_row = false;
    // Rows up to 2 use the five-column width, row 3 the three-column one and later rows the
    // two-column one.
    band_button(app, view, band, row <= 2 ? w1 : row == 3 ? w2 : w3);
  }
  ImGui::PopStyleVar();
}

void memories_tab(App& app, const View& view) {
  if (app.memories().empty()) {
    styled_text(view, "Aucune mémoire.", TextStyle{kBodyFontSize, FontStyle::Regular, ImGui::GetColorU32(ImGuiCol_Text)});
    return;
  }
  // Holds a copy, not a reference, so it stays valid whatever recalling a memory does to the app's
  // list.
  std::optional<MemoryEntry> chosen;
  for (const std::string& category : memory_categories(app.memories())) {
    styled_text(view, category, TextStyle{kBodyFontSize, FontStyle::Strong, kOrange});
    // Goes through the whole list once per category, so memories keep their list order under each
    // heading.
    for (const MemoryEntry& m : app.memories()) {
      if (m.category != category) continue;
      const bool tuned = frequency_distance(m.frequency, app.radio().frequency) <= kTunedMemoryHz;
      RowLook look;
      // The tuned memory keeps a steady fill and gets no hover effect, though a click on it still
      // recalls it.
      if (tuned) look.fill = kTunedMemoryFill;
      else look.hover = kHoverA;
      if (clickable_row(view, "memory " + std::to_string(m.id), ImGui::GetContentRegionAvail().x, look,
                        {{"[" + std::string(mode_text(m.mode)) + "]", {10, FontStyle::Regular, kDarkGrey}},
                         {mhz_text(m.frequency), {kBodyFontSize, FontStyle::Strong, kWhite}},
                         {m.name, {11, FontStyle::Regular, ImGui::GetColorU32(ImGuiCol_Text)}}})) {
        chosen = m;
      }
    }
  }
  if (chosen) app.recall_memory(*chosen);
}

void spinner(App& app, float size) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  // Six radians a second, a little over one second per turn. The arc covers 4.2 of the circle's
  // 6.28 radians, and the gap makes the motion visible.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(ImVec2(p.x + size / 2, p.y + size / 2), size / 2 - 2, start, start + 4.2f, 24);
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  app.request_repaint_after(std::chrono::milliseconds(100));  // keeps it turning
}

void schedule_tab(App& app, const View& view) {
  if (app.schedule_download_running()) {
    // The spinner replaces the button while a download runs, so a second one cannot be started
    // from here.
    spinner(app, ImGui::GetFrameHeight());
  } else if (button(view, kDownloadLabel)) {
    app.start_schedule_download();
  }
  ImGui::SetNextItemWidth(120);
  // Works on a copy. The flag reserves the return value for the Enter key, so typing is noticed by
  // comparing the copy with the app's text, which is updated before any search below.
  std::string search = app.search_text();
  const bool entered = ImGui::InputTextWithHint(kSearchFieldId, display_text("Fréq / Station").c_str(), &search,
                                                ImGuiInputTextFlags_EnterReturnsTrue);
  if (search != app.search_text()) app.type_search_text(std::move(search));
  view.record(kSearchFieldId);
  ImGui::SameLine();
  // Kept in a variable so that the button is drawn in each frame; called inside the condition, it
  // would be skipped whenever Enter was pressed.
  const bool searched = button(view, "🔍");
  if (entered || searched) app.refresh_stations();

  std::optional<std::uint64_t> chosen;
  for (std::size_t i = 0; i < app.search_results().size(); ++i) {
    const EibiEntry& e = app.search_results()[i];
    RowLook look;
    look.hover = kHoverA;
    if (clickable_row(view, "result " + std::to_string(i), ImGui::GetContentRegionAvail().x, look,
                      {{mhz_text(e.frequency), {kBodyFontSize, FontStyle::Strong, kWhite}},
                       {e.station, {11, FontStyle::Regular, ImGui::GetColorU32(ImGuiCol_Text)}}})) {
      chosen = e.frequency;
    }
  }
  // Schedule entries are tuned in AM, here and in the list of probable stations.
  if (chosen) app.tune_to(*chosen, Mode::Am);
}

void probable_stations(App& app, const View& view, float width, const UtcTime& utc) {
  Card card(view, "card stations", width);
  char heading[64];
  std::snprintf(heading, sizeof heading, "STATIONS PROBABLES (UTC %02d:%02d)", utc.hour, utc.minute);
  styled_text(view, heading, TextStyle{kBodyFontSize, FontStyle::Strong, kLightBlue});
  space(6);

  // Pointers into the app's memory list, valid only while that list is unchanged; they are not
  // used after recall_memory below. The limit is inclusive: tuned to 7 100 000 Hz, a memory at 7
  // 102 000 is listed and one at 7 102 001 is not.
  std::vector<const MemoryEntry*> near;
  for (const MemoryEntry& m : app.memories()) {
    if (frequency_distance(m.frequency, app.radio().frequency) <= 2000) near.push_back(&m);
  }
  if (near.empty() && app.probable_stations().empty()) {
    styled_text(view, "Aucune station à ±2 kHz.", TextStyle{kBodyFontSize, FontStyle::Italic, kGrey});
    return;
  }
  ScrollArea area("##probable_stations", card.content_width(), 280);
  const float full_width = ImGui::GetContentRegionAvail().x;
  // Leaves 32 points at the right of each row for the web-search button.
  const float row_width = full_width - 32;
  // Puts the cursor where the web-search button ends the row just drawn: right-aligned, centred.
  const auto web_button_at_right = [&] {
    // Reads the last item's rectangle, so this has to be called straight after clickable_row.
    const ImVec2 row = ImGui::GetItemRectMin();
    const float button_width = ImGui::CalcTextSize(display_text("ℹ").c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    // With a frame height of 19 the exact offset would be 2.5, which becomes 2.
    const float offset = std::floor((kRowHeight - ImGui::GetFrameHeight()) / 2);  // whole points keep its edges sharp
    ImGui::SetCursorScreenPos(ImVec2(row.x + full_width - button_width, row.y + offset));
  };

  // The row and its button end 24 points below the row's top; 4 points follow.
  const auto after_row = [&](ImVec2 row) {
    // Placing the button moved the cursor by hand, so the whole row is reserved again to make the
    // next one start at the right height.
    reserve_block(ImRect(row, ImVec2(row.x + full_width, row.y + kRowHeight)));
    space(4);
  };

  std::optional<MemoryEntry> chosen_memory;
  for (const MemoryEntry* m : near) {
    const RowLook look{kNearMemoryFill, kNearMemoryOutline, kHoverB};
    if (clickable_row(view, "near memory " + std::to_string(m->id), row_width, look,
                      {{"★ MEM", {10, FontStyle::Strong, kLightBlue}},
                       {mhz_text(m->frequency), {kBodyFontSize, FontStyle::Strong, kWhite}},
                       {m->name, {11, FontStyle::Strong, ImGui::GetColorU32(ImGuiCol_Text)}}})) {
      chosen_memory = *m;
    }
    // Taken before the button is drawn, because the button then becomes the last item.
    const ImVec2 row = ImGui::GetItemRectMin();
    web_button_at_right();
    web_search_button(app, view, "memory " + std::to_string(m->id), m->name, m->frequency);
    after_row(row);
  }
  if (chosen_memory) app.recall_memory(*chosen_memory);

  std::optional<std::uint64_t> chosen_frequency;
  for (std::size_t i = 0; i < app.probable_stations().size(); ++i) {
    const EibiEntry& e = app.probable_stations()[i];
    // There are three outcomes. Only Yes gets the green mark and the outlined fill; Unknown
    // differs from a plain no by its "?" alone.
    const db::OnAir on_air = db::on_air_at(e.time, e.days, e.start_date, e.stop_date, utc.seconds);
    const bool on = on_air == db::OnAir::Yes;
    // A schedule entry whose days or dates do not read is never shown as on the air.
    const char* mark = on ? "●" : on_air == db::OnAir::Unknown ? "?" : "○";
    RowLook look;
    if (on) {
      look.fill = kOnAirFill;
      look.outline = kOnAirOutline;
    } else {
      look.hover = kHoverB;
    }
    // Identified by position, as one station may appear several times. The bracket holds the time
    // and, if given, the days: "[0600-0700 Mo-Fr]".
    if (clickable_row(view, "station " + std::to_string(i), row_width, look,
                      {{mark, {10, FontStyle::Regular, on ? kGreen : kGrey}},
                       {"[" + e.time + (e.days.empty() ? "" : " " + e.days) + "]", {10, FontStyle::Regular, kYellow}},
                       {e.station, {11, FontStyle::Strong, on ? kWhite : kGrey}}})) {
      chosen_frequency = e.frequency;
    }
    const ImVec2 row = ImGui::GetItemRectMin();
    web_button_at_right();
    web_search_button(app, view, "station " + std::to_string(i), e.station, e.frequency);
    after_row(row);
  }
  if (chosen_frequency) app.tune_to(*chosen_frequency, Mode::Am);
}

}  // namespace

void draw_side_panel(App& app, const View& view, float width, const UtcTime& utc) {
  // The group makes both cards count as one item, so the caller can place something beside the
  // whole panel.
  ImGui::BeginGroup();
  {
    Card card(view, "card tabs", width);
    tab_label(app, view, in_any_band(app.radio().frequency) ? "BANDES ★" : "BANDES ", SideTab::Bands);
    ImGui::SameLine(0, 10);
    tab_label(app, view, "MEM.", SideTab::Memories);
    ImGui::SameLine(0, 10);
    tab_label(app, view, "EIBI", SideTab::Eibi);
    separator_line(card.content_width());
    // All three tabs share this id and its remembered height, so just after a switch the area has
    // the previous tab's height for one frame. Declared after the card, it is closed before it at
    // the end of the block.
    ScrollArea area("##side_tab", card.content_width(), 240);
    switch (app.side_tab()) {
      case SideTab::Bands: bands_tab(app, view); break;
      case SideTab::Memories: memories_tab(app, view); break;
      case SideTab::Eibi: schedule_tab(app, view); break;
    }
  }
  space(10);
  probable_stations(app, view, width, utc);
  ImGui::EndGroup();
}

}  // namespace ondalink::ui
