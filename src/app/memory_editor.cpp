/*
 * Holds the memory form between frames and writes its changes straight to the database. edit() or
 * capture() fills the draft, and save() then updates the memory named by editing_id_ or inserts a
 * new one. remove() keeps a copy of the deleted memory, which undo_deletion() inserts again before
 * its deadline. The caller reads the list again after a success, since nothing here updates it.
 */
#include "app/memory_editor.hpp"

#include <algorithm>

namespace ondalink {

namespace {

std::string failure_text(const db::Error& error) { return "Erreur : " + error.message; }

}  // namespace

MemoryFormProblems MemoryEditor::problems() const {
  MemoryFormProblems problems;
  if (!has_text(draft_.category)) problems.category = kCategoryRequiredText;
  if (!has_text(draft_.name)) problems.name = kNameRequiredText;
  if (!memory_form_hz(draft_.frequency_text)) problems.frequency = kFrequencyRangeText;
  return problems;
}

bool MemoryEditor::save() {
  const std::optional<std::uint64_t> hz = memory_form_hz(draft_.frequency_text);
  // An incomplete form leaves error_ alone, as problems() already explains it field by field.
  // Testing hz here also makes the dereference below valid.
  if (!hz || !valid()) return false;
  const db::MemoryFields fields{draft_.category, draft_.name,   *hz,          draft_.mode,
                                draft_.is_data,  draft_.filter, draft_.preamp};
  const db::Result<int> written =
      editing_id_ ? db::update_memory(database_, *editing_id_, fields) : db::insert_memory(database_, fields);
  // The operator must not believe a memory was kept that was not: the form stays as typed.
  if (!written) {
    error_ = failure_text(written.error());
    return false;
  }
  // An update that succeeds but touches no row means the id no longer exists. Clearing editing_id_
  // turns the next save into an insert.
  if (editing_id_ && *written == 0) {
    // Deleted meanwhile: what was typed stays, and goes in as a new memory.
    editing_id_.reset();
    error_ = std::string(kEditedMemoryGoneText);
    return false;
  }
  error_.clear();
  // Category, mode, filter and preamp stay, ready for entering a similar memory next.
  draft_.name.clear();
  draft_.frequency_text.clear();
  editing_id_.reset();
  return true;
}

bool MemoryEditor::remove(std::int32_t id, const std::vector<MemoryEntry>& memories, SteadyTime now) {
  // Looked up in the caller's list before deleting, because the undo needs the full entry and the
  // delete gives back only a count or an error.
  const auto gone = std::find_if(memories.begin(), memories.end(), [&](const MemoryEntry& m) { return m.id == id; });
  const db::Result<int> deleted = db::delete_memory(database_, id);
  if (!deleted) {
    error_ = failure_text(deleted.error());
    return false;
  }
  // There is one undo slot, so a newer deletion replaces the earlier one. The entry is copied and
  // survives the caller reloading its list.
  if (gone != memories.end()) deleted_ = DeletedMemory{*gone, now + kDeleteUndoFor};
  // Otherwise the next save would try to update the deleted row. The typed draft stays and would
  // be added as new.
  if (editing_id_ == id) editing_id_.reset();
  error_.clear();
  return true;
}

std::optional<std::string> MemoryEditor::undoable_deletion(SteadyTime now) const {
  // The deadline itself is already too late: with kDeleteUndoFor at 10 s, a deletion at 100 s can
  // be undone at 109 s but not at 110 s.
  if (!deleted_ || now >= deleted_->until) return std::nullopt;
  return "Mémoire « " + deleted_->memory.name + " » supprimée";
}

bool MemoryEditor::undo_deletion(SteadyTime now) {
  if (!undoable_deletion(now)) return false;
  const MemoryEntry& m = deleted_->memory;
  // Goes in as a new memory without its old id, so an id kept from before the deletion must not be
  // relied on. On failure deleted_ stays, allowing another try until the deadline.
  const db::Result<int> restored =
      db::insert_memory(database_, {m.category, m.name, m.frequency, m.mode, m.is_data, m.filter, m.preamp});
  if (!restored) {
    error_ = failure_text(restored.error());
    return false;
  }
  deleted_.reset();
  error_.clear();
  return true;
}

void MemoryEditor::edit(const MemoryEntry& memory) {
  error_.clear();
  editing_id_ = memory.id;
  draft_.category = memory.category;
  draft_.name = memory.name;
  capture(memory.frequency, memory.mode, memory.is_data, memory.filter, memory.preamp);
}

// Leaves category, name and editing_id_ untouched, so it can refresh the tuning of a memory being
// edited.
void MemoryEditor::capture(std::uint64_t hz, Mode mode, bool is_data, std::uint8_t filter, std::uint8_t preamp) {
  draft_.frequency_text = memory_form_mhz(hz);
  draft_.mode = mode;
  draft_.is_data = is_data;
  draft_.filter = filter;
  draft_.preamp = preamp;
}

void MemoryEditor::cancel() {
  error_.clear();
  editing_id_.reset();
  draft_.name.clear();
  draft_.frequency_text.clear();
}

}  // namespace ondalink
