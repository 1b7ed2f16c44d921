#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

inline constexpr const char* kScopeWindowTitle = "Spectre & Cascade";

// The radio's spectrum scope: its settings, the trace with its peak-hold line and
// the schedule's broadcasts on the air, the frequency axis and the waterfall. A
// click tunes to the frequency under the pointer; the wheel tunes by the step.
void draw_scope_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
