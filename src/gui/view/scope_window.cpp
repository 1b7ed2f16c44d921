/*
 * Draws the spectrum scope and turns clicks and wheel turns on it into tuning. Each frame
 * draw_scope_window shows the settings and a line of state text, reserves one area for the plot,
 * and has lay_out cut it into bands for labels, memory stars, trace, axis and waterfall. Trace and
 * waterfall are painted into images that are updated only when the sweep history has moved on,
 * while grid, marks and labels are drawn afresh over them. One ScopeAxis, built from the latest
 * sweep, converts between frequency and x for the drawing and the clicks, so they agree.
 */
#include "gui/view/scope_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tuning_steps.hpp"
#include "gui/view/paint.hpp"
#include "gui/view/scope_image.hpp"
#include "gui/view/scope_texts.hpp"
#include "scope/label_layout.hpp"
#include "scope/scope_geometry.hpp"
#include "scope/trace_picture.hpp"
#include "scope/waterfall_palette.hpp"

namespace ondalink::ui {

namespace {

constexpr float kLabelRowHeight = 17.0f;
// Sets both the height lay_out gives the label band and the number of rows place_labels may fill.
constexpr int kLabelRows = 2;
constexpr float kMemoryRowHeight = 14.0f;
constexpr float kAxisHeight = 18.0f;
constexpr float kMaxLabelWidth = 130.0f;
// Sweeps that fill the waterfall's full height; it fixes the height of a row however few have
// arrived.
constexpr std::size_t kRowsShown = 200;

constexpr ImU32 kPlotFill = IM_COL32(8, 10, 18, 255);
constexpr ImU32 kGrid = IM_COL32(60, 66, 80, 110);
constexpr ImU32 kTuned = IM_COL32(255, 60, 60, 230);
constexpr ImU32 kOnAir = IM_COL32(0, 255, 0, 255);
constexpr ImU32 kOnAirBox = IM_COL32(10, 40, 12, 220);
constexpr ImU32 kMemoryStar = IM_COL32(255, 215, 0, 255);

const char* const kSpeedNames[] = {"Rapide", "Moyenne", "Lente"};

// Brings the waterfall up to date with the sweeps taken since the last frame.
void write_new_rows(const scope::SpectrumHistory& spectrum, ScopeImage& waterfall) {
  // At most as many rows as the history still holds, since older sweeps have been overwritten in
  // its ring. With 10 sweeps taken and 7 painted, 3 are fresh and the loop visits ages 2, 1 and 0,
  // oldest first.
  const std::uint64_t fresh = std::min<std::uint64_t>(spectrum.total() - waterfall.painted, spectrum.rows());
  std::array<std::uint32_t, kSweepPoints> pixels{};
  for (std::uint64_t age = fresh; age-- > 0;) {
    const std::size_t slot = spectrum.slot(static_cast<std::size_t>(age));
    scope::colour_row(spectrum.row_at_slot(slot), pixels);
    // The image uses the history's own slot numbers, which lets draw_waterfall find the newest row
    // from slot(0).
    waterfall.write_rows(slot, pixels);
  }
  waterfall.painted = spectrum.total();
}

// Paints the spectrum picture again when the sweep shown, or its liveness, changed.
void paint_spectrum_image(const App& app, ScopeImage& image) {
  // Packs the sweep count and the live flag into one number: sweep 5 gives 11 while live and 10
  // once stale, so a change in either repaints. The caller must have checked that a sweep exists,
  // as latest() is read below.
  const std::uint64_t wanted = app.scope().spectrum().total() * 2 + (app.scope_live() ? 1 : 0);
  if (image.painted == wanted) return;
  // Kept between calls so that the picture's buffer is allocated once.
  static std::vector<std::uint32_t> pixels(scope::kPictureWidth * scope::kPictureHeight);
  scope::paint_spectrum(app.scope().spectrum().latest().points, app.scope().spectrum().peaks(), app.scope_live(), pixels);
  image.write_rows(0, pixels);
  image.painted = wanted;
}

void controls(App& app, const View& view) {
  const bool have_sweep = !app.scope().spectrum().empty();
  const ScopeSweep* sweep = have_sweep ? &app.scope().spectrum().latest() : nullptr;
  // Without a sweep this is true, but the two mode buttons below also ask for have_sweep, so
  // neither is selected until one arrives.
  const bool centred = !sweep || sweep->centred();

  ImGui::AlignTextToFramePadding();
  text(view, "Largeur :");
  ImGui::SameLine();
  // Taken from the latest sweep, not from the last choice made here, so the list follows what the
  // radio sends. Edges of 14 050 000 and 14 100 000 Hz give 25 000. Zero stands for no sweep or
  // fixed edges and is shown as a dash.
  const std::uint32_t half_span = sweep && centred ? static_cast<std::uint32_t>((sweep->high_hz - sweep->low_hz) / 2) : 0;
  ImGui::SetNextItemWidth(110);
  const std::string face = half_span ? half_span_text(half_span) : std::string("—");
  const ImVec2 combo_min = ImGui::GetCursorScreenPos();
  if (ImGui::BeginCombo("##scope_span", display_text(face).c_str())) {
    for (const std::uint32_t span : kScopeHalfSpans) {
      const std::string name = half_span_text(span);
      if (ImGui::Selectable(display_text(name).c_str(), span == half_span)) app.set_scope_half_span(span);
      view.record(name);
    }
    ImGui::EndCombo();
  }
  // The position was taken before the combo was drawn, and 110 repeats the width set above; change
  // both together.
  view.record_area("scope_span", ImRect(combo_min, ImVec2(combo_min.x + 110, combo_min.y + ImGui::GetFrameHeight())));

  ImGui::SameLine(0, 16);
  if (ImGui::RadioButton(display_text("Centré").c_str(), have_sweep && centred)) app.set_scope_fixed(false);
  view.record("Centré");
  ImGui::SameLine();
  if (ImGui::RadioButton(display_text("Fixe").c_str(), have_sweep && !centred)) app.set_scope_fixed(true);
  view.record("Fixe");

  ImGui::SameLine(0, 16);
  ImGui::AlignTextToFramePadding();
  text(view, "Réf. :");
  ImGui::SameLine();
  int ref_half_db = app.scope().ref_half_db().value_or(0);
  ImGui::SetNextItemWidth(130);
  // The shown value is the format itself: it holds no conversion, only the level's text.
  if (ImGui::SliderInt("##scope_ref", &ref_half_db, kScopeRefMinHalfDb, kScopeRefMaxHalfDb,
                       ref_level_text(ref_half_db).c_str())) {
    // Runs on each change during a drag, not only when the slider is released.
    app.set_scope_ref(ref_half_db);
  }
  view.record("scope_ref");

  ImGui::SameLine(0, 16);
  ImGui::AlignTextToFramePadding();
  text(view, "Vitesse :");
  ImGui::SameLine();
  // Until a speed is known the list shows the middle one. The index is capped at 2 to stay inside
  // kSpeedNames, so a larger value shows the last name while no entry in the list is marked as
  // selected.
  const std::uint8_t speed = app.scope().speed().value_or(1);
  ImGui::SetNextItemWidth(100);
  if (ImGui::BeginCombo("##scope_speed", display_text(kSpeedNames[std::min<std::uint8_t>(speed, 2)]).c_str())) {
    for (std::uint8_t s = 0; s < 3; ++s) {
      if (ImGui::Selectable(display_text(kSpeedNames[s]).c_str(), s == speed)) app.set_scope_speed(s);
      view.record(kSpeedNames[s]);
    }
    ImGui::EndCombo();
  }
}

// What the scope shows, in words: its mode and edges, or why it shows nothing live.
std::string scope_state_text(const App& app) {
  // The order matters: a missing connection explains silence, and silence explains missing data,
  // so the most basic cause is the one shown. The empty test must also come before latest() is
  // read.
  if (!app.radio().connected) return "Radio non connectée : le spectre vient de la radio.";
  if (app.radio().silent) return "La radio ne répond pas : spectre en attente.";
  if (app.scope().spectrum().empty()) return "En attente des données du spectre…";
  const ScopeSweep& sweep = app.scope().spectrum().latest();
  std::string text = sweep.centred() ? "Centré " + half_span_text(static_cast<std::uint32_t>((sweep.high_hz - sweep.low_hz) / 2))
                                     : std::string("Fixe");
  // A spacing of 1000 asks axis_text for three decimals, so a sweep reads like "14,050 – 14,100
  // MHz".
  text += "  ·  " + axis_text(sweep.low_hz, 1'000) + " – " + axis_text(sweep.high_hz, 1'000) + " MHz";
  if (sweep.out_of_range) text += "  ·  hors de la bande couverte";
  if (!app.scope_live()) text += "  ·  en attente de nouvelles données…";
  return text;
}

struct Plot {
  ImRect labels;
  ImRect memories;
  ImRect trace;
  ImRect axis;
  ImRect waterfall;
};

Plot lay_out(const ImRect& area) {
  Plot plot;
  const float label_band = kLabelRows * kLabelRowHeight;
  // The label, star and axis bands have fixed heights, 66 in all; trace and waterfall share the
  // rest. An area 400 high leaves 334: the trace takes 140, rounded down to a whole point, and the
  // waterfall the remaining 194.
  const float rest = std::max(0.0f, area.GetHeight() - label_band - kMemoryRowHeight - kAxisHeight);
  const float trace_height = std::floor(rest * 0.42f);
  float y = area.Min.y;
  // Cuts the next band off the top and moves y down, so the calls below must stay in top-to-bottom
  // order.
  const auto band = [&](float height) {
    const ImRect r(ImVec2(area.Min.x, y), ImVec2(area.Max.x, y + height));
    y += height;
    return r;
  };
  plot.labels = band(label_band);
  plot.memories = band(kMemoryRowHeight);
  plot.trace = band(trace_height);
  plot.axis = band(kAxisHeight);
  plot.waterfall = ImRect(ImVec2(area.Min.x, y), area.Max);
  return plot;
}

float value_y(const ImRect& r, float value) {
  // Screen y grows downwards, so 0 lies on the bottom edge and kSweepMaxValue on the top one;
  // values beyond either are held at the edge.
  return r.Max.y - std::clamp(value, 0.0f, static_cast<float>(kSweepMaxValue)) / kSweepMaxValue * r.GetHeight();
}

void draw_grid(const View& view, ImDrawList* draw, const Plot& plot, const scope::ScopeAxis& axis) {
  const std::uint64_t span = axis.high_hz - axis.low_hz;
  // Aims at one tick per 90 points of width, and at least two: a width of 860 asks for 9.
  const std::uint64_t spacing = scope::tick_spacing(span, std::max(2, static_cast<int>(axis.width / 90.0f)));
  const TextStyle style{10.0f, FontStyle::Regular, colour(170, 170, 180)};
  // Starts at the first multiple of the spacing at or above the low edge: from 14 001 234 Hz with
  // a spacing of 5000, that is 14 005 000.
  for (std::uint64_t hz = (axis.low_hz + spacing - 1) / spacing * spacing; hz <= axis.high_hz; hz += spacing) {
    const float x = *axis.x_of(hz);
    draw->AddLine(ImVec2(x, plot.trace.Min.y), ImVec2(x, plot.trace.Max.y), kGrid);
    draw->AddLine(ImVec2(x, plot.axis.Min.y), ImVec2(x, plot.axis.Min.y + 4), colour(170, 170, 180));
    const std::string label = axis_text(hz, spacing);
    const float width = measure_text(view, label, style).x;
    // Centred under its tick, but pushed inwards at the ends so that the text stays inside the
    // axis.
    const float left = std::clamp(x - width / 2, plot.axis.Min.x, plot.axis.Max.x - width);
    paint_text(view, draw, ImVec2(left, plot.axis.Min.y + 4), label, style);
  }
}

void station_tooltip(const View& view, const EibiEntry& e) {
  ImGui::BeginTooltip();
  text(view, e.station);
  text(view, "Horaire : " + e.time + " UTC" + (e.days.empty() ? "" : " (" + e.days + ")"));
  text(view, "Langue : " + e.language + "   Cible : " + e.target);
  text(view, khz_text(e.frequency));
  ImGui::EndTooltip();
}

// The strongest point within two points of x.
float strength_at(const ImRect& r, std::span<const std::uint8_t> points, float x) {
  // Maps x to a sweep index, the left edge being 0 and the right edge the last point. Taking the
  // strongest of up to five points lets a slightly offset peak still count; near the edges the
  // range is cut short.
  const float position = (x - r.Min.x) / r.GetWidth() * static_cast<float>(kSweepPoints - 1);
  const int centre = static_cast<int>(std::lround(position));
  std::uint8_t strongest = 0;
  for (int i = std::max(0, centre - 2); i <= std::min(static_cast<int>(kSweepPoints) - 1, centre + 2); ++i) {
    strongest = std::max(strongest, points[static_cast<std::size_t>(i)]);
  }
  return strongest;
}

// The labels of the stations on the air; the one under the pointer, if any.
const EibiEntry* draw_station_labels(const App& app, const View& view, ImDrawList* draw, const Plot& plot,
                                     const scope::ScopeAxis& axis) {
  const TextStyle style{10.0f, FontStyle::Strong, kOnAir};
  // These three lists grow together, so an index into one serves all of them; place_labels hands
  // that index back as `candidate`. Stations outside the sweep are skipped before anything is
  // added.
  std::vector<const EibiEntry*> entries;
  std::vector<std::string> texts;
  std::vector<scope::LabelCandidate> candidates;
  for (const EibiEntry& e : app.scope().stations()) {
    const auto x = axis.x_of(e.frequency);
    if (!x) continue;
    // The 6 points are the box's side padding, 3 each side, added back to the width below; a box
    // therefore stays within kMaxLabelWidth.
    std::string label = fit_text(view, e.station, style, kMaxLabelWidth - 6);
    candidates.push_back({*x, measure_text(view, label, style).x + 6,
                          strength_at(plot.trace, app.scope().spectrum().latest().points, *x)});
    entries.push_back(&e);
    texts.push_back(std::move(label));
  }
  const auto placed = scope::place_labels(candidates, plot.labels.Min.x, plot.labels.Max.x, kLabelRows, 4.0f);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const EibiEntry* hovered = nullptr;
  for (const scope::PlacedLabel& p : placed) {
    const scope::LabelCandidate& c = candidates[p.candidate];
    // Row 0 lies at the bottom of the band, next to the stars, and higher rows stack upwards. Each
    // box is 14 high in its 17-point row, which leaves a gap between rows.
    const float top = plot.labels.Max.y - static_cast<float>(p.row + 1) * kLabelRowHeight + 1;
    const ImRect box(ImVec2(p.left, top), ImVec2(p.left + c.width, top + kLabelRowHeight - 3));
    // A thin line ties the label to the trace at the station's own frequency, which matters when
    // the box had to be placed to one side.
    draw->AddLine(ImVec2(c.x, box.Max.y), ImVec2(c.x, value_y(plot.trace, c.strength)), IM_COL32(0, 255, 0, 90));
    draw->AddRectFilled(box.Min, box.Max, kOnAirBox, 2.0f);
    draw->AddRect(box.Min, box.Max, IM_COL32(34, 140, 37, 200), 2.0f);
    paint_text(view, draw, ImVec2(box.Min.x + 3, box.Min.y + 1), texts[p.candidate], style);
    view.record_area("station label " + entries[p.candidate]->station, box);
    if (box.Contains(mouse)) hovered = entries[p.candidate];
  }
  if (hovered) station_tooltip(view, *hovered);
  return hovered;
}

void draw_memory_marks(const App& app, const View& view, ImDrawList* draw, const Plot& plot,
                       const scope::ScopeAxis& axis) {
  const TextStyle style{11.0f, FontStyle::Regular, kMemoryStar};
  const ImVec2 star = measure_text(view, "★", style);
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const MemoryEntry* hovered = nullptr;
  for (const MemoryEntry& m : app.memories()) {
    const auto x = axis.x_of(m.frequency);
    if (!x) continue;
    const ImVec2 at(*x - star.x / 2, plot.memories.Min.y + (plot.memories.GetHeight() - star.y) / 2);
    paint_text(view, draw, at, "★", style);
    if (ImRect(at, ImVec2(at.x + star.x, at.y + star.y)).Contains(mouse)) hovered = &m;
  }
  // Shown after the loop so that overlapping stars give one tooltip, that of the star drawn last
  // and so on top.
  if (hovered) {
    ImGui::BeginTooltip();
    text(view, "★ " + hovered->name);
    text(view, khz_text(hovered->frequency) + "  ·  " + std::string(mode_text(hovered->mode)));
    ImGui::EndTooltip();
  }
}

void draw_spectrum(const App& app, const View& view, ImDrawList* draw, const ImRect& r) {
  ScopeImage* image = view.scope_images.spectrum;
  const ImTextureID id = image ? image->id() : nullptr;
  if (!id) {
    draw->AddRectFilled(r.Min, r.Max, kPlotFill);
    return;
  }
  paint_spectrum_image(app, *image);
  draw->AddImage(id, r.Min, r.Max);
}

void draw_waterfall(const App& app, const View& view, ImDrawList* draw, const ImRect& r) {
  draw->AddRectFilled(r.Min, r.Max, kPlotFill);
  ScopeImage* waterfall = view.scope_images.waterfall;
  if (!waterfall) return;
  // Must come before the quad is built: the texture coordinates below assume that slot(0) has
  // already been painted.
  write_new_rows(app.scope().spectrum(), *waterfall);
  const ImTextureID id = waterfall->id();
  const std::size_t rows = std::min(app.scope().spectrum().rows(), kRowsShown);
  if (!id || rows == 0) return;
  // Fixed by kRowsShown, so a young history fills only the top: 50 sweeps cover a quarter of the
  // height, and rows do not stretch.
  const float row_height = r.GetHeight() / static_cast<float>(kRowsShown);
  // The newest row on top; the texture repeats vertically, so the ring needs one quad.
  const float newest = static_cast<float>(app.scope().spectrum().slot(0));
  const float texture_rows = static_cast<float>(scope::kWaterfallRows);
  // The vertical coordinates run backwards, from the newest row's far edge down to older rows.
  // With the newest in slot 2 and 5 rows, they go from 3 to -2 in texture rows, and the negative
  // part wraps round to the end of the ring.
  draw->AddImage(id, r.Min, ImVec2(r.Max.x, r.Min.y + row_height * static_cast<float>(rows)),
                 ImVec2(0.0f, (newest + 1.0f) / texture_rows),
                 ImVec2(1.0f, (newest + 1.0f - static_cast<float>(rows)) / texture_rows));
}

}  // namespace

void draw_scope_window(App& app, const View& view, bool& close) {
  (void)close;
  controls(app, view);
  const TextStyle state_style{11.0f, FontStyle::Regular,
                              app.scope_live() ? colour(200, 200, 210) : colour(255, 200, 100)};
  styled_text(view, scope_state_text(app), state_style);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The minimum size keeps the invisible button valid and the bands usable in a very small window;
  // the plot then reaches past the visible part.
  const ImRect area(origin, ImVec2(origin.x + std::max(avail.x, 100.0f), origin.y + std::max(avail.y, 200.0f)));
  ImGui::InvisibleButton("scope_plot", area.GetSize());
  view.record("scope_plot");
  ImGui::SetItemUsingMouseWheel();  // the wheel tunes; it does not scroll the window
  // Hover and click refer to the last item submitted, so they are read here, before a tooltip or
  // other item can take its place.
  const bool hovered = ImGui::IsItemHovered();
  const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left);

  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Plot plot = lay_out(area);
  draw->AddRectFilled(plot.trace.Min, plot.trace.Max, kPlotFill);
  draw_waterfall(app, view, draw, plot.waterfall);
  // Everything below needs a sweep for its axis. Until then the plain trace and waterfall fills
  // are all that is shown.
  if (app.scope().spectrum().empty()) return;

  const ScopeSweep& sweep = app.scope().spectrum().latest();
  const scope::ScopeAxis axis{sweep.low_hz, sweep.high_hz, area.Min.x, area.GetWidth()};
  draw_spectrum(app, view, draw, plot.trace);
  draw_grid(view, draw, plot, axis);
  // The tuned line appears only while the radio's frequency lies within the sweep. Drawing order
  // is stacking order: stars and labels come later and so cover it.
  if (const auto x = axis.x_of(app.radio().frequency)) {
    draw->AddLine(ImVec2(*x, plot.trace.Min.y), ImVec2(*x, plot.trace.Max.y), kTuned, 1.5f);
    draw->AddLine(ImVec2(*x, plot.waterfall.Min.y), ImVec2(*x, plot.waterfall.Max.y), IM_COL32(255, 60, 60, 120));
  }
  draw_memory_marks(app, view, draw, plot, axis);
  const EibiEntry* label = draw_station_labels(app, view, draw, plot, axis);

  const ImGuiIO& io = ImGui::GetIO();
  // A label may stand beside its station's frequency: a click on it tunes to the station.
  if (clicked && label) {
    app.set_frequency(static_cast<std::int64_t>(label->frequency));
  } else if (clicked) {
    app.tune_from_scope(axis.frequency_at(io.MousePos.x));
  }
  // Only the wheel's direction counts, so a fast turn within one frame still moves a single step.
  if (hovered && io.MouseWheel != 0.0f) app.step_frequency(io.MouseWheel > 0.0f ? 1 : -1);
}

}  // namespace ondalink::ui
