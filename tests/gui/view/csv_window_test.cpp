/*
 * Drives the CSV backup window through the whole App in a headless harness, checking where its
 * three sections sit, what each button does and that the typed path is the one used. The fixture
 * freezes the clock, points the three tables at files in a test directory and opens the window.
 * The tests then click widgets by label and compare the status line, the App's data and the
 * widgets on show.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "database/memory_store.hpp"
#include "app/app_fixture.hpp"
#include "gui/view/panels.hpp"
#include "gui/fonts/fonts.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

// The window open over the main window, its files in the test's own directory, at 14:02:11.
class CsvWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.clock->set_utc(19'675 * 86'400 + 14 * 3600 + 2 * 60 + 11);
    app.type_backup_file(BackupTable::Settings, (environment.directory() / "settings.csv").string());
    app.type_backup_file(BackupTable::Memories, (environment.directory() / "memories.csv").string());
    app.type_backup_file(BackupTable::Schedule, (environment.directory() / "eibi.csv").string());
    app.show_window(ToolWindow::Csv);
    ui.frames(2);
  }

  bool shows(const std::string& label) const { return ui.widgets().find(label) != nullptr; }

  // The order matters: app is built from the environment's services and ui from app, and
  // destruction runs in reverse, so neither outlives what it uses.
  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
};

TEST_F(CsvWindow, ShowsThreeFramedSectionsSpacedAboveTheStatus) {
  const ImGuiWindow* window = ImGui::FindWindowByName(ui::display_text(ui::kCsvWindowTitle).c_str());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Size.x, 420);
  EXPECT_EQ(window->Size.y, 360);

  const ImRect heading = ui.find("Gestion des Backups CSV").rect;
  const char* ids[] = {"settings", "memories", "eibi"};
  const char* titles[] = {"Réglages (settings)", "Mémoires (memories)", "Base mondiale EiBi (eibi)"};
  // Bottom edge of the neighbour above: the heading at first, then each frame in turn, so the
  // 5-point gap is measured between real neighbours.
  float above = heading.Max.y;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(ids[i]);
    // ImGui does not display what follows "##"; the suffix keeps the three Exporter and Importer
    // buttons apart.
    const std::string id = std::string("##") + ids[i];
    const ImRect frame = ui.find("frame" + id).rect;
    EXPECT_FLOAT_EQ(frame.Min.y, above + 5);
    above = frame.Max.y;
    for (const std::string& inside : {std::string(titles[i]), std::string("file") + id, "Exporter" + id,
                                      "Importer" + id}) {
      EXPECT_TRUE(frame.Contains(ui.find(inside).rect)) << inside;
    }
    const ImRect field = ui.find("file" + id).rect;
    EXPECT_LT(ui.find(titles[i]).rect.Max.y, field.Min.y);
    EXPECT_LT(field.Max.y, ui.find("Exporter" + id).rect.Min.y);
    EXPECT_LT(ui.find("Exporter" + id).rect.Max.x, ui.find("Importer" + id).rect.Min.x);
  }
  EXPECT_GT(ui.find("Statut : En attente...").rect.Min.y, above + 10) << "10 points, then the separator";
}

TEST_F(CsvWindow, EachButtonRunsItsOwnOperationAndTheStatusTellsWhenItEnded) {
  const auto built_in = app.memories();
  struct Case {
    const char* button;
    const char* status;
  };
  // The order counts: each import reads the file written by the export just before it.
  const Case cases[] = {
      {"Exporter##settings", "Réglages exportés !"},
      {"Importer##settings", "Réglages importés : "},
      {"Exporter##memories", "Mémoires exportées !"},
      {"Importer##memories", "Mémoires restaurées : 23 (24 remplacées)"},
      {"Exporter##eibi", "EiBi exportée !"},
      {"Importer##eibi", "Grille EiBi restaurée : 0 ligne"},
  };
  for (const Case& c : cases) {
    // The extra row goes into both the database and the App's list after the export, so the import
    // finds 24 memories and replaces them with the 23 in the file.
    if (std::string(c.button) == "Importer##memories") {
      ASSERT_TRUE(db::insert_memory(environment.database(), {"Test", "Extra", 7'000'000, Mode::Lsb, false, 1, 0}));
      test_support::memories_of(app) = db::load_memories(environment.database());
    }
    ui.click(c.button);
    EXPECT_TRUE(app.csv_status().starts_with(c.status)) << c.button << ": " << app.csv_status();
    EXPECT_TRUE(app.csv_status().ends_with(" (14:02:11 UTC)")) << app.csv_status();
    EXPECT_TRUE(shows("Statut : " + app.csv_status())) << c.button;
  }
  EXPECT_EQ(app.memories().size(), built_in.size()) << "the memory added after the export is gone at once";

  // Each import can be undone from its section, once.
  ASSERT_TRUE(shows("Annuler la restauration##memories"));
  ui.click("Annuler la restauration##memories");
  EXPECT_EQ(app.memories().size(), built_in.size() + 1) << "the memory added before the import is back";
  EXPECT_TRUE(shows("Statut : " + app.csv_status())) << app.csv_status();
  // Only the undo that was used disappears; the settings section keeps its own.
  ui.frames(2);
  EXPECT_FALSE(shows("Annuler la restauration##memories"));
  EXPECT_TRUE(shows("Annuler la restauration##settings"));
}

TEST_F(CsvWindow, ATypedFileNameIsTheOneUsed) {
  // The folder "absent" is not created, so the export has to fail, and the failure must leave both
  // the memories and the typed path as they were.
  const auto path = environment.directory() / "absent" / "mine.csv";
  ui.click("file##memories");
  ui.tap_key(ImGuiKey_End);  // the click put the caret under the pointer
  // This counts bytes while Backspace removes a character, so a path with accents gets more
  // presses than it needs; the surplus does nothing in an empty field.
  const std::size_t typed = app.backup_file(BackupTable::Memories).size();
  for (std::size_t i = 0; i < typed; ++i) ui.tap_key(ImGuiKey_Backspace);
  ui.type_text(path.c_str());
  ui.frames(2);
  EXPECT_EQ(app.backup_file(BackupTable::Memories), path.string());

  const auto memories = app.memories();
  ui.click("Exporter##memories");
  EXPECT_TRUE(shows("Statut : Erreur : " + path.string() +
                    " : fichier ou dossier introuvable (No such file or directory) (14:02:11 UTC)"))
      << app.csv_status();
  EXPECT_EQ(app.memories(), memories);
  EXPECT_EQ(app.backup_file(BackupTable::Memories), path.string());
}

}  // namespace
}  // namespace ondalink
