// The memory manager's form and list actions.
#include <algorithm>

#include "app/app.hpp"

namespace ondalink {

namespace {

std::string failure_text(const db::Error& error) { return "Erreur : " + error.message; }

}  // namespace

MemoryFormProblems App::memory_form_problems() const {
  MemoryFormProblems problems;
  if (!has_text(form_category)) problems.category = kCategoryRequiredText;
  if (!has_text(form_name)) problems.name = kNameRequiredText;
  if (!memory_form_hz(form_frequency_text)) problems.frequency = kFrequencyRangeText;
  return problems;
}

bool App::memory_form_valid() const { return memory_form_problems().none(); }

void App::save_memory_form() {
  const std::optional<std::uint64_t> hz = memory_form_hz(form_frequency_text);
  if (!hz || !memory_form_valid()) return;
  const db::MemoryFields fields{form_category, form_name, *hz, form_mode, form_is_data, form_filter, form_preamp};
  const db::Result<int> written =
      editing_id ? db::update_memory(database(), *editing_id, fields) : db::insert_memory(database(), fields);
  // The operator must not believe a memory was kept that was not: the form stays as typed.
  if (!written) {
    memory_error = failure_text(written.error());
    return;
  }
  if (editing_id && *written == 0) {
    // Deleted meanwhile: what was typed stays, and goes in as a new memory.
    editing_id.reset();
    memory_error = std::string(kEditedMemoryGoneText);
    return;
  }
  memories = db::init_database(database());
  memory_error.clear();
  form_name.clear();
  form_frequency_text.clear();
  editing_id.reset();
}

void App::delete_memory(std::int32_t id) {
  const auto gone = std::find_if(memories.begin(), memories.end(), [&](const MemoryEntry& m) { return m.id == id; });
  const db::Result<int> deleted = db::delete_memory(database(), id);
  if (!deleted) {
    memory_error = failure_text(deleted.error());
    return;
  }
  if (gone != memories.end()) {
    deleted_memory_ = DeletedMemory{*gone, now() + kDeleteUndoFor};
    request_repaint_after(kDeleteUndoFor);
  }
  if (editing_id == id) editing_id.reset();
  // The built-in memories come back when the last one goes.
  memories = db::init_database(database());
  memory_error.clear();
}

std::optional<std::string> App::undoable_deletion() const {
  if (!deleted_memory_ || now() >= deleted_memory_->until) return std::nullopt;
  return "Mémoire « " + deleted_memory_->memory.name + " » supprimée";
}

void App::undo_deletion() {
  if (!undoable_deletion()) return;
  const MemoryEntry& m = deleted_memory_->memory;
  const db::Result<int> restored =
      db::insert_memory(database(), {m.category, m.name, m.frequency, m.mode, m.is_data, m.filter, m.preamp});
  if (!restored) {
    memory_error = failure_text(restored.error());
    return;
  }
  deleted_memory_.reset();
  memories = db::init_database(database());
  memory_error.clear();
}

void App::edit_memory(const MemoryEntry& memory) {
  memory_error.clear();
  editing_id = memory.id;
  form_category = memory.category;
  form_name = memory.name;
  fill_form_tuning(memory.frequency, memory.mode, memory.is_data, memory.filter, memory.preamp);
}

void App::capture_radio_state() {
  fill_form_tuning(radio.frequency, radio.mode, radio.is_data_mode, radio.filter, radio.preamp);
}

void App::fill_form_tuning(std::uint64_t hz, Mode mode, bool is_data, std::uint8_t filter, std::uint8_t preamp) {
  form_frequency_text = memory_form_mhz(hz);
  form_mode = mode;
  form_is_data = is_data;
  form_filter = filter;
  form_preamp = preamp;
}

void App::cancel_memory_edit() {
  memory_error.clear();
  editing_id.reset();
  form_name.clear();
  form_frequency_text.clear();
}

}  // namespace ondalink
