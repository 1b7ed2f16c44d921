/*
 * Runs a MemoryEditor against a real database file and checks both sides of an action: what the
 * form holds afterwards and what a new load of the table finds. A test types through fill(), which
 * changes the draft, then calls save(), which adds a memory or rewrites the one chosen by edit().
 * Times are passed in as arguments, so the undo period is tested without waiting.
 */
#include <gtest/gtest.h>

#include "app/memory_editor.hpp"
#include "database/database.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;

class MemoryEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scratch = test_support::ScratchDirectory::create();
    ASSERT_TRUE(scratch) << scratch.error().message;
    directory_.emplace(std::move(*scratch));
    database_ = directory_->path() / "memories.db";
    db::init_database(database_);
    // The editor comes last, once the path is set and the tables exist.
    editor_.emplace(database_);
  }
  // Reads the table again at each call, so it shows what was written and not what the editor
  // remembers.
  std::optional<MemoryEntry> stored(const std::string& name) const {
    for (const MemoryEntry& m : db::load_memories(database_)) {
      if (m.name == name) return m;
    }
    return std::nullopt;
  }
  void fill(std::string name, std::string frequency_text) {
    // Starting from the current draft keeps what edit() loaded in the fields not set here.
    MemoryDraft draft = editor_->draft();
    draft.category = "ESSAI";
    draft.name = std::move(name);
    draft.frequency_text = std::move(frequency_text);
    editor_->change_draft(std::move(draft));
  }

  // Declared first so that it is destroyed last, after the editor that uses a path inside it.
  std::optional<test_support::ScratchDirectory> directory_;
  std::filesystem::path database_;
  std::optional<MemoryEditor> editor_;
};

TEST_F(MemoryEditorTest, SavesAddsAndEditsThenEmptiesTheNameAndFrequency) {
  fill("WWV", "10,000");
  ASSERT_TRUE(editor_->save());
  const auto wwv = stored("WWV");
  ASSERT_TRUE(wwv);
  // The comma is a decimal mark: "10,000" is 10.000 MHz, hence 10'000'000 Hz.
  EXPECT_EQ(wwv->frequency, 10'000'000u);
  EXPECT_TRUE(editor_->draft().name.empty() && editor_->draft().frequency_text.empty());
  EXPECT_EQ(editor_->draft().category, "ESSAI");

  editor_->edit(*wwv);
  EXPECT_EQ(editor_->editing_id(), wwv->id);
  EXPECT_EQ(editor_->draft().frequency_text, "10.000000");
  fill("WWV", "15");
  ASSERT_TRUE(editor_->save());
  EXPECT_EQ(stored("WWV")->frequency, 15'000'000u);
  EXPECT_FALSE(editor_->editing_id());

  fill("", "80");
  EXPECT_FALSE(editor_->save()) << "an invalid form writes nothing";
  EXPECT_EQ(editor_->problems().name, kNameRequiredText);
  EXPECT_EQ(editor_->problems().frequency, kFrequencyRangeText);
}

TEST_F(MemoryEditorTest, AnEditOfAMemoryDeletedMeanwhileKeepsTheFormToAddItAgain) {
  fill("gone", "7.1");
  ASSERT_TRUE(editor_->save());
  editor_->edit(*stored("gone"));
  ASSERT_TRUE(db::delete_memory(database_, stored("gone")->id));
  // The failed save also drops the id being edited, which is why the same form, saved again, adds
  // a new memory.
  EXPECT_FALSE(editor_->save());
  EXPECT_EQ(editor_->error(), kEditedMemoryGoneText);
  EXPECT_EQ(editor_->draft().name, "gone");
  EXPECT_FALSE(editor_->editing_id());
  EXPECT_TRUE(editor_->save());
  EXPECT_TRUE(stored("gone"));
  EXPECT_TRUE(editor_->error().empty());
}

TEST_F(MemoryEditorTest, ADeletionCanBeUndoneForTenSecondsOnly) {
  fill("a", "7.1");
  ASSERT_TRUE(editor_->save());
  const MemoryEntry a = *stored("a");
  const SteadyTime start{};
  ASSERT_TRUE(editor_->remove(a.id, db::load_memories(database_), start));
  EXPECT_FALSE(stored("a"));
  EXPECT_EQ(editor_->undoable_deletion(start + 9s), "Mémoire « a » supprimée");
  EXPECT_FALSE(editor_->undoable_deletion(start + kDeleteUndoFor));
  EXPECT_FALSE(editor_->undo_deletion(start + kDeleteUndoFor));
  EXPECT_FALSE(stored("a"));
  // The refused attempt must not discard the deletion: asked again with a time inside the limit,
  // it succeeds.
  EXPECT_TRUE(editor_->undo_deletion(start + 9s));
  EXPECT_EQ(stored("a")->frequency, 7'100'000u);
}

TEST_F(MemoryEditorTest, AFailedWriteSaysWhyAndKeepsTheForm) {
  std::filesystem::remove(database_);
  // A directory in the file's place makes opening the database fail.
  std::filesystem::create_directory(database_);
  fill("lost?", "7.1");
  EXPECT_FALSE(editor_->save());
  EXPECT_EQ(editor_->error().rfind("Erreur : ", 0), 0u) << editor_->error();
  EXPECT_EQ(editor_->draft().name, "lost?");
}

}  // namespace
}  // namespace ondalink
