#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "app/memory_form.hpp"
#include "database/memory_store.hpp"
#include "radio/mode.hpp"

namespace ondalink {

// The memory form as the operator fills it in.
struct MemoryDraft {
  std::string category = "📻 RADIODIFFUSION (SWL)";
  std::string name;
  std::string frequency_text;  // MHz, as typed
  Mode mode = Mode::Am;
  bool is_data = false;
  std::uint8_t filter = 1;
  std::uint8_t preamp = 0;
  bool operator==(const MemoryDraft&) const = default;
};

// The memory manager: the form, the memory being edited, and the last deletion,
// which can be undone for kDeleteUndoFor. Each change is written to the database
// at once; a failure keeps the form as typed and says why in error().
class MemoryEditor {
 public:
  explicit MemoryEditor(std::filesystem::path database) : database_(std::move(database)) {}

  const MemoryDraft& draft() const { return draft_; }
  // What the operator typed or chose in the form.
  void change_draft(MemoryDraft draft) { draft_ = std::move(draft); }
  // The memory being edited; none while adding.
  std::optional<std::int32_t> editing_id() const { return editing_id_; }
  // Why the last change of a memory failed; empty after a success.
  const std::string& error() const { return error_; }
  MemoryFormProblems problems() const;
  bool valid() const { return problems().none(); }

  // Each returns true when the database's memories changed.
  bool save();
  // `memories` as shown, for what the undo must bring back.
  bool remove(std::int32_t id, const std::vector<MemoryEntry>& memories, SteadyTime now);
  // For kDeleteUndoFor after a deletion: "Mémoire « … » supprimée".
  std::optional<std::string> undoable_deletion(SteadyTime now) const;
  bool undo_deletion(SteadyTime now);

  void edit(const MemoryEntry& memory);
  // "Capturer l'état actuel": the tuning fields from the radio, the rest as typed.
  void capture(std::uint64_t hz, Mode mode, bool is_data, std::uint8_t filter, std::uint8_t preamp);
  void cancel();

 private:
  std::filesystem::path database_;
  MemoryDraft draft_;
  std::optional<std::int32_t> editing_id_;
  std::string error_;
  struct DeletedMemory {
    MemoryEntry memory;
    SteadyTime until;
  };
  std::optional<DeletedMemory> deleted_;
};

}  // namespace ondalink
