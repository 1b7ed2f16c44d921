/*
 * Draws the rows of console buttons that operate the radio: VFO, modes, filters and bands. Each
 * button is lit from the radio state in App, and a click calls the matching App method, so no
 * selection is stored here. Button widths are derived from the width the caller gives, and a Row
 * object holds the 6-point spacing those sums rely on.
 */
#include "gui/view/operating_rows.hpp"

#include <algorithm>

#include "gui/view/card.hpp"
#include "gui/view/console_button.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

namespace {

const ImU32 kVfoBlue = IM_COL32(13, 71, 161, 255);
const ImU32 kSplitRed = IM_COL32(229, 57, 53, 255);
const ImU32 kModeBlue = IM_COL32(33, 150, 243, 255);
const ImU32 kDataTeal = IM_COL32(0, 150, 136, 255);
const ImU32 kFilterViolet = IM_COL32(124, 77, 255, 255);
const ImU32 kPreampOrange = IM_COL32(255, 87, 34, 255);
const ImU32 kAgcGreen = IM_COL32(76, 175, 80, 255);
const ImU32 kAttenuatorPink = IM_COL32(233, 30, 99, 255);
const ImU32 kTunerAmber = IM_COL32(255, 193, 7, 255);
const ImU32 kCbOrange = IM_COL32(230, 81, 0, 255);
const ImU32 kDxRed = IM_COL32(211, 47, 47, 255);

constexpr float kLabelWidth = 54.0f;

// A horizontal row with 6 points between its items.
class Row {
 public:
  // The spacing is pushed here and popped by the destructor, so it applies to everything drawn
  // while the Row is alive, and a Row must go out of scope before an outer style is popped.
  Row() { ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 6)); }
  ~Row() { ImGui::PopStyleVar(); }
  // Called between items and not after the last one, or whatever follows would join the row.
  void next() { ImGui::SameLine(); }
};

// A row label centred in a 54 by 22 box.
void row_label(const View& view, const char* text) {
  const TextStyle style{kBodyFontSize, FontStyle::Regular, ImGui::GetColorU32(ImGuiCol_Text)};
  const ImVec2 size = measure_text(view, text, style);
  const ImVec2 box = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kLabelWidth, 22));
  // The text is painted outside the layout and the Dummy alone takes up space. A text 30 wide
  // starts (54 - 30) / 2 = 12 points in; one wider than 54 spills over both sides without shifting
  // the buttons.
  paint_text(view, ImGui::GetWindowDrawList(),
             ImVec2(box.x + (kLabelWidth - size.x) / 2, box.y + (22 - size.y) / 2), text, style);
  view.record(text);
}

}  // namespace

void draw_vfo_row(App& app, const View& view, float width) {
  // Three buttons and two gaps of 6: a width of 312 gives 100 each. The minimum of 10 keeps the
  // size positive when the width is tiny, and the row is then wider than `width`.
  const float w = std::max(10.0f, (width - 12) / 3);
  Row row;
  // Swapping and equalizing are one-time actions with no state to show, so they are never lit,
  // unlike SPLIT.
  if (console_button(view, "A / B", false, kVfoBlue, w, 22)) app.swap_vfo();
  row.next();
  if (console_button(view, "A = B", false, kVfoBlue, w, 22)) app.equalize_vfo();
  row.next();
  if (console_button(view, "SPLIT", app.radio().split_active, kSplitRed, w, 22)) app.toggle_split();
}

void draw_mode_rows(App& app, const View& view, float width) {
  const float w = std::max(10.0f, (width - 12) / 3);
  // Copied once, so all five mode buttons are lit from the same value even if a click changes the
  // mode partway through. DATA is a separate flag and can be lit together with a mode.
  const Mode mode = app.radio().mode;
  {
    // The inner braces end this Row, popping its spacing before the second line pushes its own.
    Row row;
    if (console_button(view, "LSB", mode == Mode::Lsb, kModeBlue, w, 20)) app.select_mode(Mode::Lsb);
    row.next();
    if (console_button(view, "USB", mode == Mode::Usb, kModeBlue, w, 20)) app.select_mode(Mode::Usb);
    row.next();
    if (console_button(view, "CW", mode == Mode::Cw, kModeBlue, w, 20)) app.select_mode(Mode::Cw);
  }
  space(6);
  Row row;
  if (console_button(view, "AM", mode == Mode::Am, kModeBlue, w, 20)) app.select_mode(Mode::Am);
  row.next();
  if (console_button(view, "FM", mode == Mode::Fm, kModeBlue, w, 20)) app.select_mode(Mode::Fm);
  row.next();
  if (console_button(view, "DATA (D)", app.radio().is_data_mode, kDataTeal, w, 20)) app.toggle_data_mode();
}

void draw_filters_card(App& app, const View& view, float width) {
  Card card(view, "card filters", width);
  const float available = card.content_width();
  styled_text(view, "FILTRES & RÉCEPTION", TextStyle{kBodyFontSize, FontStyle::Strong, colour(100, 200, 255)});
  space(8);
  // The label and three buttons have three gaps of 6, 18 in all: 12 are taken off here and the
  // other 6 as 2 from each button. With 312 available, b is 246 / 3 - 2 = 80, and 54 + 240 + 18
  // fills the 312 exactly.
  const float b = std::max((available - kLabelWidth - 12) / 3 - 2, 10.0f);
  const RadioState& r = app.radio();

  struct Choice {
    const char* label;
    std::uint8_t value;
  };
  // Draws a label and three exclusive choices. The one whose value equals `current` is lit, and
  // none is if no value matches. `select` receives the value and not the index, which matters
  // because the filter and AGC values start at 1 and the preamp's at 0.
  const auto choice_row = [&](const char* label, const Choice (&choices)[3], std::uint8_t current, ImU32 fill,
                              auto&& select) {
    Row row;
    row_label(view, label);
    for (const Choice& choice : choices) {
      row.next();
      if (console_button(view, choice.label, current == choice.value, fill, b, 22)) select(choice.value);
    }
  };
  choice_row("Filtre:", {{"FIL1", 1}, {"FIL2", 2}, {"FIL3", 3}}, r.filter, kFilterViolet,
             [&](std::uint8_t v) { app.select_filter(v); });
  space(6);
  choice_row("P.AMP:", {{"OFF", 0}, {"AMP1", 1}, {"AMP2", 2}}, r.preamp, kPreampOrange,
             [&](std::uint8_t v) { app.select_preamp(v); });
  space(6);
  choice_row("AGC:", {{"FAST", 1}, {"MID", 2}, {"SLOW", 3}}, r.agc, kAgcGreen,
             [&](std::uint8_t v) { app.select_agc(v); });
  space(8);
  separator_line(available);
  space(8);
  // With 312 available, each is (312 - 6) / 2 - 2 = 151, so the pair and its gap take 308.
  const float half = std::max((available - 6) / 2 - 2, 10.0f);
  // Declared after `card`, so it is destroyed first and its spacing is popped before the card
  // ends.
  Row row;
  if (console_button(view, "ATT 20dB", r.attenuator, kAttenuatorPink, half, 22)) app.toggle_attenuator();
  row.next();
  if (console_button(view, "TUNER INT.", r.tuner, kTunerAmber, half, 22)) app.toggle_tuner();
}

void band_button(App& app, const View& view, const Band& band, float width) {
  // Every band colour other than Vfo and Cb is drawn in red, including one added later.
  const ImU32 fill = band.colour == BandColour::Vfo ? kVfoBlue : band.colour == BandColour::Cb ? kCbOrange : kDxRed;
  // A click tunes to the band's own frequency and mode even when the band is already lit, so it
  // moves the radio off its present frequency within that band.
  if (console_button(view, band.label, band.contains(app.radio().frequency), fill, width, 22)) {
    app.tune_to(band.tune_hz, band.mode);
  }
}

}  // namespace ondalink::ui
