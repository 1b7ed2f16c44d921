/*
 * Drives the memory manager with synthetic clicks and typed text, then compares three views of the
 * outcome: the editor's draft and error, the rows in the database file, and the widgets of the
 * last frame. The fixture opens the window before each test and offers shortcuts that change the
 * draft, the file or the application's list directly. A direct change shows up only after another
 * frame, and a row written straight to the file stays unknown to the application until its list is
 * replaced. Clicks aim at the rectangles of the last frame, so tests run a frame between changing
 * something and clicking on it.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "database/database.hpp"
#include "app/app_fixture.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using Commands = std::vector<RadioCommand>;

// The memory manager open over the main window, on a real database file.
class MemoryWindow : public ::testing::Test {
 protected:
  // The harness has already run its first frames without this window, so these two are the ones in
  // which it appears and settles.
  void SetUp() override {
    app.show_window(ToolWindow::Memory);
    ui.frames(2);
  }

  // Attached only by the tests that look at radio commands; the others run without a link.
  void connect_fake_link() { link.attach(app); }
  const MemoryDraft& draft() const { return app.memory_editor().draft(); }
  const std::string& error() const { return app.memory_editor().error(); }
  // As if typed into the form's three text fields.
  void fill_form(std::string category, std::string name, std::string frequency_text) {
    // Starts from a copy of the current draft because the whole draft is replaced: mode, data flag
    // and the other fields must survive the typing.
    MemoryDraft typed = draft();
    typed.category = std::move(category);
    typed.name = std::move(name);
    typed.frequency_text = std::move(frequency_text);
    app.change_memory_draft(std::move(typed));
  }
  void type_frequency(std::string frequency_text) { fill_form(draft().category, draft().name, std::move(frequency_text)); }
  // A real failure of the database, the database put back afterwards.
  void fail_a_write(std::int32_t id) {
    // An empty directory in place of the file makes the delete fail, while the real data waits
    // under another name. The directory has to go before the file is renamed back, and the memory
    // with this id is still there afterwards.
    const auto path = environment.database();
    std::filesystem::rename(path, path.string() + ".away");
    std::filesystem::create_directory(path);
    app.delete_memory(id);
    std::filesystem::remove(path);
    std::filesystem::rename(path.string() + ".away", path);
  }
  Commands sent() { return link.sent(); }
  void open_all_headers() {
    ui.click("➕ Tout Déplier");
    ui.frames(2);
  }
  // Reads the file and not the application's list, so it proves what was really stored. The first
  // match wins, hence the distinct names in the tests.
  std::optional<MemoryEntry> memory_named(const std::string& name) const {
    for (const MemoryEntry& m : db::load_memories(environment.database())) {
      if (m.name == name) return m;
    }
    return std::nullopt;
  }
  // A memory of our own, stored and shown.
  MemoryEntry add_memory(std::uint64_t hz, const char* name, bool is_data = false) {
    // The last two values are the ones a row shows as FIL1 and AMP0.
    const db::MemoryFields fields{"ESSAI", name, hz, Mode::Usb, is_data, 1, 0};
    EXPECT_TRUE(db::insert_memory(environment.database(), fields));
    // The insert went past the application, so its list is replaced by what the database now
    // returns.
    test_support::memories_of(app) = db::init_database(environment.database());
    return *memory_named(name);
  }

  // Declaration order matters: the application takes its services from the environment and the
  // harness refers to the application, so destruction must run the other way round.
  test_support::AppEnvironment environment;
  App app{environment.services()};
  test_support::UiHarness ui{app};
  test_support::CommandTap link;
};

TEST_F(MemoryWindow, OnlyANumberInTheTuningRangeAndTwoTextsMakeASavableMemory) {
  struct Case {
    const char* category;
    const char* frequency_text;
    std::optional<std::uint64_t> stored_hz;
  };
  // Comma and point both separate decimals, and an exponent counts as a number: "1e1" is 10 MHz.
  // 74.8 is still accepted and 74.81 is not; a leading space, a unit or a blank category also
  // prevents the save.
  const Case cases[] = {
      {"ESSAI", "7,1", 7'100'000},  {"ESSAI", "7.1", 7'100'000},   {"ESSAI", "14.074", 14'074'000},
      {"ESSAI", "74.8", 74'800'000}, {"ESSAI", "1e1", 10'000'000}, {"ESSAI", " 7.1", std::nullopt},
      {"ESSAI", "inf", std::nullopt}, {"ESSAI", "nan", std::nullopt}, {"ESSAI", "-5", std::nullopt},
      {"ESSAI", "0.029", std::nullopt}, {"ESSAI", "74.81", std::nullopt}, {"ESSAI", "7.1 MHz", std::nullopt},
      {"   ", "7.1", std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency_text);
    // A fresh name for each case keeps a row stored by an earlier one from being mistaken for this
    // one's.
    const std::string name = "case " + std::to_string(n++);
    fill_form(c.category, name, c.frequency_text);
    // The button must be drawn once with the new draft, since whether it can be pressed depends on
    // the texts.
    ui.frame();
    ui.click("➕ Ajouter à la Base");
    const auto stored = memory_named(name);
    // Comparing optionals covers both outcomes: for a refused case, nothing may be stored under
    // the name.
    EXPECT_EQ(stored ? std::optional(stored->frequency) : std::nullopt, c.stored_hz);
    if (c.stored_hz) {
      EXPECT_TRUE(draft().name.empty() && draft().frequency_text.empty()) << "a save empties the form";
      EXPECT_EQ(draft().category, c.category) << "and keeps the category";
    }
  }
}

TEST_F(MemoryWindow, TheFieldsTakeWhatIsTypedAndTheCategoryButtonsFillTheirText) {
  ui.click("Heure");
  EXPECT_EQ(draft().category, "⏰ SIGNAUX HORAIRES");
  ui.click("##form_name");
  // The characters wait for the next frame. The following click begins with a frame that only
  // hovers, so they still land in the name field before the press moves the focus.
  ui.type_text("WWV");
  ui.click("##form_frequency");
  ui.type_text("10,000");
  ui.frames(2);
  ui.click("➕ Ajouter à la Base");
  const auto stored = memory_named("WWV");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->category, "⏰ SIGNAUX HORAIRES");
  EXPECT_EQ(stored->frequency, 10'000'000u);
  EXPECT_EQ(stored->mode, Mode::Am);
}

TEST_F(MemoryWindow, EveryHeaderOpensTogetherAndThenClosesAlone) {
  const std::string swl = "header 📻 RADIODIFFUSION (SWL)";
  const std::string time = "header ⏰ SIGNAUX HORAIRES";
  EXPECT_EQ(ui.widgets().find("✏##edit 1"), nullptr) << "headers start closed";
  ui.click("➕ Tout Déplier");
  // Counts by label prefix in the registry, without an extra frame, so the rows must already be
  // there when the click returns.
  const std::size_t rows = static_cast<std::size_t>(
      std::count_if(ui.widgets().items().begin(), ui.widgets().items().end(),
                    [](const auto& item) { return item.label.rfind("memory row ", 0) == 0; }));
  EXPECT_EQ(rows, app.memories().size()) << "every row of every category, in the frame of the click";

  ui.click(time);
  ui.frame();
  // Ids come from the database, so rows are looked up by name first. Null means either that the
  // row is not drawn or that no memory has the name; the cast gives both returns one type.
  const auto row_of = [&](const char* name) {
    for (const MemoryEntry& m : app.memories()) {
      if (m.name == name) return ui.widgets().find("memory row " + std::to_string(m.id));
    }
    return static_cast<const ui::WidgetRegistry::Item*>(nullptr);
  };
  EXPECT_EQ(row_of("WWV Colorado USA (Standard)"), nullptr) << "the time signals closed";
  EXPECT_NE(ui.widgets().find(swl), nullptr);
  EXPECT_NE(row_of("Channel 292 Allemagne (Musique/DX)"), nullptr) << "the broadcasts stay open";
  ui.click("➖ Tout Replier");
  EXPECT_EQ(row_of("Channel 292 Allemagne (Musique/DX)"), nullptr);
}

TEST_F(MemoryWindow, RowsShowTheMemoryAndTheTunedOnes) {
  // 145 MHz is above what the form accepts, so this memory can only be set up through the
  // database.
  const MemoryEntry far = add_memory(145'000'000, "far");
  add_memory(7'100'000, "data", true);
  open_all_headers();
  // Megahertz are padded to three digits, so 7.1 MHz reads 007.100, and the data flag adds "-D" to
  // the mode.
  EXPECT_NE(ui.widgets().find("145.000 MHz"), nullptr);
  EXPECT_NE(ui.widgets().find("007.100 MHz"), nullptr);
  EXPECT_NE(ui.widgets().find("[USB-D / FIL1 / AMP0]"), nullptr);

  // The tuned outline marks a row within 1000 Hz, and no further.
  const auto outlined = [&](const MemoryEntry& m) {
    // Looks for a vertex of the exact outline colour inside the row. Rectangle and draw data both
    // come from the last frame, so a frame must follow each frequency change.
    const ImRect row = ui.find("memory row " + std::to_string(m.id)).rect;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        if (v.col == IM_COL32(30, 88, 33, 120) && row.Contains(v.pos)) return true;
      }
    }
    return false;
  };
  // The memory is at 145'000'000 Hz: this is exactly 1000 Hz away and still marked, while one
  // hertz more below is not.
  test_support::radio_of(app).frequency = 145'001'000;
  ui.frame();
  EXPECT_TRUE(outlined(far));
  test_support::radio_of(app).frequency = 145'001'001;
  ui.frame();
  EXPECT_FALSE(outlined(far));
}

TEST_F(MemoryWindow, EditFillsTheFormWithoutTuningAndAClickElsewhereOnTheRowTunes) {
  connect_fake_link();
  const MemoryEntry m = add_memory(7'100'000, "edit me", true);
  open_all_headers();
  ui.click("✏##edit " + std::to_string(m.id));
  EXPECT_EQ(app.memory_editor().editing_id(), m.id);
  EXPECT_EQ(draft().name, "edit me");
  // The form gets megahertz with six decimals, enough to keep every hertz of the stored value.
  EXPECT_EQ(draft().frequency_text, "7.100000");
  EXPECT_TRUE(draft().is_data);
  // Neither a command nor a changed frequency: the click on the pencil must not also count as a
  // click on the row beneath it.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.radio().frequency, 14'074'000u);
  for (const char* label : {"Modifier la mémoire", "Enregistrer les Modifications", "Annuler"}) {
    EXPECT_NE(ui.widgets().find(label), nullptr) << label;
  }

  type_frequency("7.2");
  ui.frame();
  ui.click("Enregistrer les Modifications");
  EXPECT_EQ(memory_named("edit me")->frequency, 7'200'000u);
  EXPECT_FALSE(app.memory_editor().editing_id().has_value());

  // The edit kept the id, so the same row is found again. Tuning to 7.2 MHz, not 7.1, also shows
  // that the list was refreshed by the save.
  const ImRect row = ui.find("memory row " + std::to_string(m.id)).rect;
  ui.click_at(ImVec2(row.Min.x + 20, row.GetCenter().y));
  EXPECT_EQ(app.radio().frequency, 7'200'000u);
  EXPECT_FALSE(sent().empty()) << "the recall went to the radio";
}

TEST_F(MemoryWindow, SavingAnEditOfADeletedMemorySaysSoAndKeepsTheFormToAddIt) {
  const MemoryEntry m = add_memory(7'100'000, "gone");
  open_all_headers();
  ui.click("✏##edit " + std::to_string(m.id));
  // Deleted meanwhile, as a memories import would.
  ASSERT_TRUE(db::delete_memory(environment.database(), m.id));
  type_frequency("7.2");
  ui.frame();
  ui.click("Enregistrer les Modifications");
  // With no row left to update, the draft survives and the editor leaves edit mode. That brings
  // back the add button, which then stores the draft as a new memory at 7.2 MHz.
  EXPECT_EQ(draft().name, "gone");
  EXPECT_EQ(error(), kEditedMemoryGoneText);
  EXPECT_FALSE(memory_named("gone"));
  ui.frame();
  ui.click("➕ Ajouter à la Base");
  ASSERT_TRUE(memory_named("gone"));
  EXPECT_EQ(memory_named("gone")->frequency, 7'200'000u);
  EXPECT_TRUE(error().empty());
}

TEST_F(MemoryWindow, TheReasonsShowUnderTheirFieldsWhileTheSaveIsGreyed) {
  const auto shown = [&](std::string_view label) { return ui.widgets().find(std::string(label)) != nullptr; };
  // Breaks all three rules at once: a category of spaces, an empty name, and 80 MHz, which is
  // above the 74.8 limit.
  fill_form("  ", "", "80");
  ui.frames(2);
  EXPECT_TRUE(shown(kCategoryRequiredText));
  EXPECT_TRUE(shown(kNameRequiredText));
  ASSERT_TRUE(shown(kFrequencyRangeText));
  // Vertical positions grow downwards, so a greater y means below the field.
  EXPECT_GT(ui.find(std::string(kFrequencyRangeText)).rect.Min.y, ui.find("##form_frequency").rect.Max.y);

  fill_form("ESSAI", "ok", "7,1");
  ui.frames(2);
  for (const auto label : {kCategoryRequiredText, kNameRequiredText, kFrequencyRangeText}) EXPECT_FALSE(shown(label));
}

TEST_F(MemoryWindow, AnErrorGoesWithAnnulerWithAnotherEditAndWithASuccess) {
  const MemoryEntry a = add_memory(7'100'000, "a");
  const MemoryEntry b = add_memory(7'200'000, "b");
  open_all_headers();
  // Three ways out of an error: cancelling, starting to edit another memory, and a save that
  // succeeds. They run in this order on the same two memories.
  const std::function<void()> clears[] = {
      [&] { ui.click("Annuler"); },
      [&] { ui.click("✏##edit " + std::to_string(b.id)); },
      [&] { ui.click("Enregistrer les Modifications"); },
  };
  for (const auto& clear : clears) {
    ui.click("✏##edit " + std::to_string(a.id));
    // The failed delete of b leaves the edit of a open, and b itself survives for the second way
    // out to click on.
    fail_a_write(b.id);
    ASSERT_EQ(error().rfind("Erreur : ", 0), 0u);
    ui.frame();
    clear();
    EXPECT_TRUE(error().empty()) << error();
    // One of the ways out leaves b being edited, so the editor is reset before the next round.
    app.cancel_memory_edit();
    ui.frame();
  }
}

TEST_F(MemoryWindow, ADeletedMemoryComesBackWithAnnulerForTenSeconds) {
  const MemoryEntry m = add_memory(7'100'000, "oops", true);
  open_all_headers();
  ui.click("🗑##delete " + std::to_string(m.id));
  ASSERT_FALSE(memory_named("oops"));
  ASSERT_NE(ui.widgets().find("Mémoire « oops » supprimée —"), nullptr);
  // The part after "##" is not displayed but tells this button from the form's own "Annuler".
  ui.click("Annuler##undo_delete");
  const auto back = memory_named("oops");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->category, "ESSAI");
  EXPECT_EQ(back->frequency, 7'100'000u);
  EXPECT_TRUE(back->is_data);
  ui.frame();
  EXPECT_EQ(ui.widgets().find("Annuler##undo_delete"), nullptr);

  // The id is read from the restored row, since nothing here promises that it equals the old one.
  ui.click("🗑##delete " + std::to_string(back->id));
  // Advances by exactly the allowed time, so the offer must already be gone at the limit itself.
  environment.clock->advance(kDeleteUndoFor);
  ui.frames(2);
  EXPECT_EQ(ui.widgets().find("Annuler##undo_delete"), nullptr) << "gone after 10 s";
  EXPECT_FALSE(memory_named("oops"));
}

TEST_F(MemoryWindow, DeletingTheLastMemoryBringsTheBuiltInsBack) {
  const std::size_t built_in = app.memories().size();
  // The loop walks a loaded copy, so deleting from the file does not disturb it. One memory is
  // kept for the window to delete.
  for (const MemoryEntry& m : db::load_memories(environment.database())) {
    if (m.name != "WWV Colorado USA (Standard)") {
      ASSERT_TRUE(db::delete_memory(environment.database(), m.id));
    }
  }
  // The deletions went past the application, so its list is brought in line before the window is
  // used.
  test_support::memories_of(app) = db::load_memories(environment.database());
  ASSERT_EQ(app.memories().size(), 1u);
  open_all_headers();
  ui.click("🗑##delete " + std::to_string(app.memories().front().id));
  EXPECT_EQ(app.memories().size(), built_in);
}

TEST_F(MemoryWindow, AFailedSaveKeepsTheFormAndSaysWhy) {
  const std::size_t shown = app.memories().size();
  // The database can no longer be opened.
  std::filesystem::remove(environment.database());
  std::filesystem::create_directory(environment.database());
  fill_form("ESSAI", "lost?", "7.1");
  ui.frame();
  ui.click("➕ Ajouter à la Base");
  EXPECT_EQ(draft().name, "lost?");
  EXPECT_EQ(draft().frequency_text, "7.1");
  EXPECT_EQ(app.memories().size(), shown) << "the list shown stays";
  ASSERT_EQ(error().rfind("Erreur : ", 0), 0u) << error();
  // The message is its own widget label, so finding it proves that it was drawn.
  EXPECT_NE(ui.widgets().find(error()), nullptr) << "shown in the window";
}

}  // namespace
}  // namespace ondalink
