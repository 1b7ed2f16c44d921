#pragma once

#include <cstdint>

#include <string_view>

#include <imgui.h>

#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The custom-painted push button of the radio controls. True when clicked in this
// frame. A label with a line break is drawn as two centred lines; "##" ends the
// shown part, as with ImGui labels.
bool console_button(const View& view, std::string_view label, bool active, ImU32 active_fill, float width,
                    float height);

// The status bar's link lamp (14 points square) and the VFO lamp (12 points).
// Red: no link; green: the radio answers; amber: connected but the radio is silent.
enum class LampState : std::uint8_t { Off, On, Waiting };
void link_lamp(const View& view, LampState state);
void vfo_lamp(const View& view, bool on);

}  // namespace ondalink::ui
