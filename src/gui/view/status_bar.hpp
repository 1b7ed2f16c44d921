#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

inline constexpr const char* kConnectLabel = " Connecter le Transceiver ";
inline constexpr const char* kDisconnectLabel = " Déconnecter ";

// The row of the top panel: tool window buttons, version, link lamp, link text
// and the connect control at the right end.
void draw_status_bar(App& app, const View& view, float right_edge);

}  // namespace ondalink::ui
