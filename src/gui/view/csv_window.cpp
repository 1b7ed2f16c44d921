#include "gui/view/csv_window.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <iterator>
#include <string>

#include "gui/view/paint.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

namespace {

// The inner margin of a group frame, on each side.
constexpr float kFramePadding = 6.0f;

struct Section {
  const char* heading;
  const char* id;  // makes the labels repeated across sections unique
  BackupTable table;
  void (App::*export_action)();
  void (App::*import_action)();
};

const Section kSections[] = {
    {"Réglages (settings)", "settings", BackupTable::Settings, &App::export_settings_csv,
     &App::import_settings_csv},
    {"Mémoires (memories)", "memories", BackupTable::Memories, &App::export_memories_csv,
     &App::import_memories_csv},
    {"Base mondiale EiBi (eibi)", "eibi", BackupTable::Schedule, &App::export_eibi_csv, &App::import_eibi_csv},
};

// One section inside a framed group as wide as the window. The frame is recorded as
// "frame##id", the file field as "file##id", the buttons as "Exporter##id", "Importer##id"
// and, while the last import can be undone, "Annuler la restauration##id".
void draw_section(App& app, const View& view, const Section& section) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const std::string id = std::string("##") + section.id;

  ImGui::SetCursorScreenPos(ImVec2(corner.x + kFramePadding, corner.y + kFramePadding));
  ImGui::BeginGroup();
  styled_text(view, section.heading, TextStyle{kBodyFontSize, FontStyle::Strong, ImGui::GetColorU32(ImGuiCol_Text)});

  ImGui::AlignTextToFramePadding();
  text(view, "Fichier :");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(corner.x + width - kFramePadding - ImGui::GetCursorScreenPos().x);
  std::string file = app.backup_file(section.table);
  if (ImGui::InputText(("##file" + id).c_str(), &file)) app.type_backup_file(section.table, std::move(file));
  view.record("file" + id);

  if (button(view, "Exporter" + id)) (app.*section.export_action)();
  ImGui::SameLine();
  if (button(view, "Importer" + id)) (app.*section.import_action)();
  if (app.import_undoable(section.table)) {
    ImGui::SameLine();
    if (button(view, "Annuler la restauration" + id)) app.undo_import(section.table);
  }
  ImGui::EndGroup();

  const ImRect frame(corner, ImVec2(corner.x + width, ImGui::GetItemRectMax().y + kFramePadding));
  ImGui::GetWindowDrawList()->AddRect(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_Border),
                                      style.FrameRounding);
  reserve_block(frame);
  view.record("frame" + id);
}

// A label wrapped at the window's edge: an error text can be longer than the window is wide.
void wrapped_text(const View& view, const std::string& label, const TextStyle& style) {
  const std::string shown = display_text(label);
  ImGui::PushFont(font_of(view, style));
  ImGui::PushStyleColor(ImGuiCol_Text, style.colour);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  view.record(label);
}

}  // namespace

void draw_csv_window(App& app, const View& view, bool&) {
  styled_text(view, "Gestion des Backups CSV", TextStyle{kBodyFontSize, FontStyle::Strong, colour(100, 200, 255)});
  space(5);
  for (std::size_t i = 0; i < std::size(kSections); ++i) {
    draw_section(app, view, kSections[i]);
    space(i + 1 < std::size(kSections) ? 5 : 10);
  }
  ImGui::Separator();
  wrapped_text(view, "Statut : " + app.csv_status(), TextStyle{kBodyFontSize, FontStyle::Italic, colour(255, 255, 0)});
}

}  // namespace ondalink::ui
