// The memory manager's actions: the editor writes, the list is read again.
#include "app/app.hpp"

namespace ondalink {

void App::save_memory_form() {
  if (memory_editor_.save()) memories_ = db::init_database(database());
}

void App::delete_memory(std::int32_t id) {
  if (!memory_editor_.remove(id, memories_, now())) return;
  if (memory_editor_.undoable_deletion(now())) request_repaint_after(kDeleteUndoFor);
  // The built-in memories come back when the last one goes.
  memories_ = db::init_database(database());
}

std::optional<std::string> App::undoable_deletion() const { return memory_editor_.undoable_deletion(now()); }

void App::undo_deletion() {
  if (memory_editor_.undo_deletion(now())) memories_ = db::init_database(database());
}

void App::capture_radio_state() {
  memory_editor_.capture(radio_.frequency, radio_.mode, radio_.is_data_mode, radio_.filter, radio_.preamp);
}

}  // namespace ondalink
