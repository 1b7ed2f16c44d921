// The memory manager's form and list actions.
#include "gui/app/state/app.hpp"

namespace ondalink {

namespace {

std::string failure_text(const db::Error& error) { return "Erreur : " + error.message; }

}  // namespace

bool App::memory_form_valid() const {
  return memory_form_hz(form_frequency_text).has_value() && has_text(form_category) && has_text(form_name);
}

void App::save_memory_form() {
  // An invalid form is ignored silently: nothing is written and memory_error keeps its text.
  const std::optional<std::uint64_t> hz = memory_form_hz(form_frequency_text);
  if (!hz || !memory_form_valid()) return;
  const db::MemoryFields fields{form_category, form_name, *hz, form_mode, form_is_data, form_filter, form_preamp};
  // editing_id decides between changing an existing memory and adding a new one.
  const db::Result<int> written =
      editing_id ? db::update_memory(database(), *editing_id, fields) : db::insert_memory(database(), fields);
  // The operator must not believe a memory was kept that was not: the form stays as typed.
  if (!written) {
    memory_error = failure_text(written.error());
    return;
  }
  // An update can succeed yet match no row, for instance when the memory was deleted while it was
  // in the form. The count is not tested after an insert.
  if (editing_id && *written == 0) {
    memory_error = "Erreur : la mémoire modifiée n'existe plus (\"Annuler\", puis l'ajouter à nouveau).";
    return;
  }
  memories = db::init_database(database());
  memory_error.clear();
  // Category, mode, filter and preamp stay in the form, ready for the next entry.
  form_name.clear();
  form_frequency_text.clear();
  editing_id.reset();
}

// editing_id is left alone, so deleting the memory being edited makes the next save take the
// zero-row branch of save_memory_form.
void App::delete_memory(std::int32_t id) {
  const db::Result<int> deleted = db::delete_memory(database(), id);
  if (!deleted) {
    memory_error = failure_text(deleted.error());
    return;
  }
  // The built-in memories come back when the last one goes.
  memories = db::init_database(database());
  memory_error.clear();
}

// Only fills the form; the database changes when save_memory_form runs.
void App::edit_memory(const MemoryEntry& memory) {
  editing_id = memory.id;
  form_category = memory.category;
  form_name = memory.name;
  fill_form_tuning(memory.frequency, memory.mode, memory.is_data, memory.filter, memory.preamp);
}

// Leaves editing_id, category and name as they are, so the radio's current tuning can be put into
// a memory being edited.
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
  editing_id.reset();
  form_name.clear();
  form_frequency_text.clear();
}

}  // namespace ondalink
