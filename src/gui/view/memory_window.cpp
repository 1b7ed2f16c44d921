/*
 * Draws a form for one memory above a scrolling list of stored ones, grouped under category
 * headers. No state is kept here between frames: the draft, the id being edited, the error and the
 * memories are read from App, and ImGui remembers which headers are open. The form edits a copy of
 * the draft and hands it back when it differs. In the list, a row reports what was clicked and
 * memory_list() turns that into a call on App. The form runs first, so a change it makes in App
 * comes before the list is read in the same frame.
 */
#include "gui/view/memory_window.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gui/view/paint.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

namespace {

const ImU32 kLightBlue = IM_COL32(100, 200, 255, 255);
const ImU32 kLightGrey = IM_COL32(220, 220, 220, 255);
const ImU32 kWhite = IM_COL32(255, 255, 255, 255);
const ImU32 kDarkGrey = IM_COL32(96, 96, 96, 255);
// The tuned and hover fills have a low alpha (40 and 12 of 255), so they tint the row and let the
// window background show through.
const ImU32 kTunedFill = IM_COL32(14, 50, 16, 40);
const ImU32 kTunedOutline = IM_COL32(30, 88, 33, 120);
const ImU32 kHoverFill = IM_COL32(61, 61, 61, 12);
const ImU32 kReasonOrange = IM_COL32(255, 145, 0, 255);

constexpr float kRowHeight = 26.0f;
constexpr float kListHeight = 210.0f;

// `button` is the short label to click; `text` is what goes into the draft's category field. The
// list groups by exact comparison of that string, so changing a `text` here puts new memories
// under a different header from those already stored.
struct Category {
  const char* button;
  const char* text;
};
const Category kCategories[] = {
    {"Urgence", "🔴 URGENCE & SÉCURITÉ HF"},
    {"SWL", "📻 RADIODIFFUSION (SWL)"},
    {"Aéro", "✈️ AVIATION & VOLMET"},
    {"Heure", "⏰ SIGNAUX HORAIRES"},
};

// The combo offers these modes in this order; one left out could still be shown as the draft's
// current mode but not picked.
const Mode kModes[] = {Mode::Lsb, Mode::Usb, Mode::Am, Mode::Cw, Mode::Fm};

// Starts with SameLine(), so it continues a row that something else has begun. `field` changes
// only on a click, and a value matching none of the choices leaves them all unlit. The "##form" in
// the callers' labels is part of the ImGui id and is not displayed by ImGui.
void radio_choice(const View& view, const char* label, std::uint8_t value, std::uint8_t& field) {
  ImGui::SameLine();
  if (ImGui::RadioButton(label, field == value)) field = value;
  view.record(label);
}

// Why the save button is greyed, under the field at fault. The line is kept when
// there is nothing to say, so that the form does not jump as the operator types.
void reason(const View& view, std::string_view why) {
  if (why.empty()) {
    ImGui::Dummy(ImVec2(1.0f, ImGui::GetTextLineHeight()));
    return;
  }
  ImGui::PushStyleColor(ImGuiCol_Text, kReasonOrange);
  text(view, std::string(why));
  ImGui::PopStyleColor();
}

// Works in three steps: widgets alter a local draft, the draft goes back to App if it changed,
// then the clicked button is acted on. The order matters, because a save must come after the edits
// made in the same frame.
void form(App& app, const View& view) {
  // Taken before the widgets run, so a reason shown below describes the draft as it stood when the
  // frame began.
  const MemoryFormProblems problems = app.memory_editor().problems();
  MemoryDraft draft = app.memory_editor().draft();
  const TextStyle heading{kBodyFontSize, FontStyle::Strong, kLightBlue};
  styled_text(view, app.memory_editor().editing_id() ? "Modifier la mémoire" : "➕ Ajouter une mémoire", heading);
  space(5);

  // Two equal columns with 10 points between them: 410 points available give (410 - 10) / 2 = 200
  // each. Below 130 available, the 60-point minimum takes over.
  const float column = std::max(60.0f, (ImGui::GetContentRegionAvail().x - 10) / 2);
  const float left = ImGui::GetCursorScreenPos().x;
  ImGui::BeginGroup();
  text(view, "Catégorie / Bande :");
  text_field(view, "##form_category", draft.category, column);
  // Runs after the text field, so a click replaces whatever was typed. Every button, the last
  // included, is followed by SameLine(); the NewLine() after the loop ends the row, or the reason
  // would land to the right of the buttons.
  for (const Category& category : kCategories) {
    if (button(view, category.button)) draft.category = category.text;
    ImGui::SameLine();
  }
  ImGui::NewLine();
  reason(view, problems.category);
  ImGui::EndGroup();
  // SameLine() brings the cursor back up to the first group's line, then the absolute x places the
  // second column. Without the first step the column would start below the group; without the
  // second its x would depend on how wide the category buttons are.
  ImGui::SameLine(0, 0);
  ImGui::SetCursorScreenPos(ImVec2(left + column + 10, ImGui::GetCursorScreenPos().y));
  ImGui::BeginGroup();
  text(view, "Description / Nom :");
  text_field(view, "##form_name", draft.name, column);
  reason(view, problems.name);
  ImGui::EndGroup();
  space(5);

  ImGui::BeginGroup();
  text(view, "Fréquence (MHz) :");
  text_field(view, "##form_frequency", draft.frequency_text, column);
  reason(view, problems.frequency);
  ImGui::EndGroup();
  ImGui::SameLine(0, 0);
  ImGui::SetCursorScreenPos(ImVec2(left + column + 10, ImGui::GetCursorScreenPos().y));
  ImGui::BeginGroup();
  text(view, "Mode :");
  ImGui::SetNextItemWidth(100);
  if (ImGui::BeginCombo("##edit_mode_cb", std::string(mode_text(draft.mode)).c_str())) {
    for (const Mode mode : kModes) {
      const std::string name(mode_text(mode));
      if (ImGui::Selectable(name.c_str(), mode == draft.mode)) draft.mode = mode;
      view.record("mode " + name);
    }
    ImGui::EndCombo();
  }
  view.record("edit_mode_cb");
  ImGui::EndGroup();
  space(5);

  ImGui::Checkbox(display_text("Mode DATA (D)").c_str(), &draft.is_data);
  view.record("Mode DATA (D)");
  ImGui::SameLine(0, 10);
  ImGui::AlignTextToFramePadding();
  text(view, "Filtre :");
  radio_choice(view, "FIL1##form", 1, draft.filter);
  radio_choice(view, "FIL2##form", 2, draft.filter);
  radio_choice(view, "FIL3##form", 3, draft.filter);
  ImGui::SameLine(0, 10);
  text(view, "P.AMP :");
  radio_choice(view, "OFF##form", 0, draft.preamp);
  radio_choice(view, "AMP1##form", 1, draft.preamp);
  radio_choice(view, "AMP2##form", 2, draft.preamp);
  space(10);
  // Compared first, so App is told of a change and not called on every frame. The draft is moved
  // from here and must not be read further down.
  if (draft != app.memory_editor().draft()) app.change_memory_draft(std::move(draft));

  // Only the save button is greyed; capturing and cancelling stay available while the form is
  // incomplete.
  ImGui::BeginDisabled(!app.memory_editor().valid());
  const bool save = button(view, app.memory_editor().editing_id() ? "Enregistrer les Modifications" : "➕ Ajouter à la Base");
  ImGui::EndDisabled();
  ImGui::SameLine();
  const bool capture = button(view, "Capturer l'état actuel");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Remplit le formulaire avec l'état en direct.");
  bool cancel = false;
  if (app.memory_editor().editing_id()) {
    ImGui::SameLine();
    cancel = button(view, "Annuler");
  }
  // Acted on once all three buttons are drawn, so that the save label and the presence of
  // "Annuler" follow the same editing state within the frame.
  if (save) app.save_memory_form();
  if (capture) app.capture_radio_state();
  if (cancel) app.cancel_memory_edit();

  if (!app.memory_editor().error().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 100, 100, 255));
    ImGui::PushTextWrapPos(0.0f);
    text(view, app.memory_editor().error());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }
  // The part after "##" gives this button an id of its own, since the form's "Annuler" can be on
  // screen in the same frame.
  if (const auto deleted = app.undoable_deletion()) {
    ImGui::AlignTextToFramePadding();
    text(view, *deleted + " —");
    ImGui::SameLine();
    if (button(view, "Annuler##undo_delete")) app.undo_deletion();
  }
}

// With data on, filter 2 and preamp 0, the text is the mode name followed by "-D / FIL2 / AMP0",
// in square brackets.
std::string settings_text(const MemoryEntry& m) {
  return "[" + std::string(mode_text(m.mode)) + (m.is_data ? "-D" : "") + " / FIL" + std::to_string(m.filter) +
         " / AMP" + std::to_string(m.preamp) + "]";
}

enum class RowAction { None, Recall, Edit, Delete };

// An invisible button covers the whole row, the texts are painted over it, and the two small
// buttons are placed on top. Nothing is changed in App from here; the caller carries out the
// returned action.
RowAction memory_row(App& app, const View& view, const MemoryEntry& m) {
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const ImVec2 p1(p0.x + width, p0.y + kRowHeight);
  // Built from the memory's id, so two memories with the same name keep separate click areas.
  const std::string id = "memory row " + std::to_string(m.id);
  ImGui::SetItemAllowOverlap();
  const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, kRowHeight));
  ImGui::SetItemAllowOverlap();  // the two buttons drawn over the row take their own clicks
  view.record(id);
  // Read now, because once the small buttons are drawn the last item is no longer the row.
  const bool hovered = ImGui::IsItemHovered();

  ImDrawList* draw = ImGui::GetWindowDrawList();
  // A distance of exactly kTunedMemoryHz still counts as tuned. The tuned look takes precedence,
  // so such a row gets neither the hover fill nor the hand cursor.
  if (frequency_distance(app.radio().frequency, m.frequency) <= kTunedMemoryHz) {
    draw->AddRectFilled(p0, p1, kTunedFill, 4.0f);
    draw->AddRect(p0, p1, kTunedOutline, 4.0f, 0, 1.0f);
  } else if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    draw->AddRectFilled(p0, p1, kHoverFill, 4.0f);
  }

  const TextStyle frequency_style{kBodyFontSize, FontStyle::Strong, kWhite};
  const TextStyle settings_style{11.0f, FontStyle::Regular, kDarkGrey};
  const TextStyle name_style{kBodyFontSize, FontStyle::Regular, ImGui::GetColorU32(ImGuiCol_Text)};
  const std::string pieces[] = {memory_row_mhz(m.frequency) + " MHz", settings_text(m), m.name};
  // Matches `pieces` index for index; a new piece needs a style here and a higher loop bound.
  const TextStyle* styles[] = {&frequency_style, &settings_style, &name_style};
  float x = p0.x + 6;
  // Keeps a long name from being painted past the row's right edge.
  draw->PushClipRect(p0, p1, true);
  for (int i = 0; i < 3; ++i) {
    const ImVec2 size = measure_text(view, pieces[i], *styles[i]);
    // Centres each piece by its own height, as the sizes differ: a text 14 high in the 26-point
    // row starts 6 points down.
    paint_text(view, draw, ImVec2(x, p0.y + (kRowHeight - size.y) / 2), pieces[i], *styles[i]);
    view.record_area(pieces[i], ImRect(ImVec2(x, p0.y), ImVec2(x + size.x, p1.y)));
    x += size.x + 8;
  }
  draw->PopClipRect();

  // "🗑" at the right edge, "✏" to its left.
  const std::string remove_label = "🗑##delete " + std::to_string(m.id);
  const std::string edit_label = "✏##edit " + std::to_string(m.id);
  const ImGuiStyle& style = ImGui::GetStyle();
  // Text width plus the frame padding on both sides, needed before drawing because the buttons are
  // placed from the right edge inwards.
  const float remove_width = ImGui::CalcTextSize(display_text("🗑").c_str()).x + 2 * style.FramePadding.x;
  const float edit_width = ImGui::CalcTextSize(display_text("✏").c_str()).x + 2 * style.FramePadding.x;
  const float button_y = p0.y + std::floor((kRowHeight - ImGui::GetFrameHeight()) / 2);
  // Starting from the row's own click, the small buttons overwrite the action, so a click on one
  // of them is never returned as a recall.
  RowAction action = clicked ? RowAction::Recall : RowAction::None;
  ImGui::SetCursorScreenPos(ImVec2(p1.x - remove_width - 4, button_y));
  if (button(view, remove_label)) action = RowAction::Delete;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Supprimer");
  ImGui::SetCursorScreenPos(ImVec2(p1.x - remove_width - 4 - style.ItemSpacing.x - edit_width, button_y));
  if (button(view, edit_label)) action = RowAction::Edit;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "Modifier");
  // Placing the buttons moved the cursor, so the row is put back into the layout as one block and
  // the next one starts below it.
  reserve_block(ImRect(p0, p1));
  return action;
}

// For each open category, goes through all the memories and draws those whose category matches, so
// entries of one category need not be adjacent. An empty list gives a single line of text and no
// headers.
void memory_list(App& app, const View& view, ExpandCommand expand) {
  if (app.memories().empty()) {
    text(view, "Aucune mémoire enregistrée.");
    return;
  }
  const std::vector<std::string> categories = memory_categories(app.memories());

  // Drawn from a copy: a change made from a row must not disturb this frame's rows.
  const std::vector<MemoryEntry> shown = app.memories();
  // Holds a copy of the clicked memory until every row is drawn, so the rows of one frame are not
  // compared with a frequency that changes halfway.
  std::optional<MemoryEntry> recall;
  ImFont* strong = view.fonts ? view.fonts->get(kBodyFontSize, FontStyle::Strong) : nullptr;
  for (const std::string& category : categories) {
    // Set only when a command was given; forcing it on every frame would stop the operator from
    // opening or closing a header by hand.
    if (expand != ExpandCommand::None) ImGui::SetNextItemOpen(expand == ExpandCommand::ExpandAll);
    if (strong) ImGui::PushFont(strong);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0, ImGui::GetStyle().ItemInnerSpacing.y));
    // The raw category is the id that ImGui ties the open state to, and the converted text is what
    // is shown. Passing it through "%s" keeps a percent sign in a category from being read as a
    // format.
    const bool open = ImGui::TreeNodeEx(category.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth, "%s",
                                        display_text(category).c_str());
    ImGui::PopStyleVar();
    if (strong) ImGui::PopFont();
    view.record("header " + category);
    // A closed node pushes nothing, so TreePop() must be skipped along with the rows.
    if (!open) continue;
    for (const MemoryEntry& m : shown) {
      if (m.category != category) continue;
      switch (memory_row(app, view, m)) {
        case RowAction::Recall: recall = m; break;
        case RowAction::Edit: app.edit_memory(m); break;
        case RowAction::Delete: app.delete_memory(m.id); break;
        case RowAction::None: break;
      }
      space(4);
    }
    ImGui::TreePop();
  }
  if (recall) app.recall_memory(*recall);
}

}  // namespace

void draw_memory_window(App& app, const View& view, bool&) {
  // Grouping makes the whole form one item, whose rectangle the frame below is drawn around.
  // Nothing may be added between EndGroup() and that drawing, or the frame would surround the new
  // item instead.
  ImGui::BeginGroup();
  form(app, view);
  ImGui::EndGroup();
  // The group's frame, drawn around what it holds.
  const ImVec2 pad(4, 4);
  ImGui::GetWindowDrawList()->AddRect(ImVec2(ImGui::GetItemRectMin().x - pad.x, ImGui::GetItemRectMin().y - pad.y),
                                      ImVec2(ImGui::GetItemRectMax().x + pad.x, ImGui::GetItemRectMax().y + pad.y),
                                      ImGui::GetColorU32(ImGuiCol_Border), 4.0f);
  space(10);
  ImGui::Separator();

  styled_text(view, "Liste des Mémoires Actuelles", TextStyle{kBodyFontSize, FontStyle::Strong, kLightGrey});
  const ImGuiStyle& style = ImGui::GetStyle();
  const float expand_width = ImGui::CalcTextSize(display_text("➕ Tout Déplier").c_str()).x + 2 * style.FramePadding.x;
  const float collapse_width = ImGui::CalcTextSize(display_text("➖ Tout Replier").c_str()).x + 2 * style.FramePadding.x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Places the two buttons against the right edge. With `right` at 500, widths of 100 and 90 and a
  // spacing of 8, the first starts at 500 - 100 - 8 - 90 = 302 and the second at 400.
  ImGui::SameLine(right - expand_width - style.ItemSpacing.x - collapse_width);
  // Asked of every category header for this one frame.
  ExpandCommand expand = ExpandCommand::None;
  if (button(view, "➖ Tout Replier")) expand = ExpandCommand::CollapseAll;
  ImGui::SameLine(right - expand_width);
  if (button(view, "➕ Tout Déplier")) expand = ExpandCommand::ExpandAll;

  // Takes the height left, held between 60 and 210: 30 gives 60, 150 gives 150 and 400 gives 210.
  // The lower bound also keeps out zero and negative sizes, which ImGui reads as relative to the
  // space left.
  ImGui::BeginChild("##memory_list", ImVec2(0, std::min(kListHeight, std::max(ImGui::GetContentRegionAvail().y, 60.0f))));
  memory_list(app, view, expand);
  // Owed whatever BeginChild() returned, so it must not be made conditional.
  ImGui::EndChild();
}

}  // namespace ondalink::ui
