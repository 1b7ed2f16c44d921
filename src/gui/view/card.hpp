#pragma once

#include <string>

#include <imgui.h>

#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The framed group of the main window: 12 points of inner margin, rounded corners,
// a dark fill and a thin outline, painted behind whatever it holds. Its frame is
// recorded under `name`. Use as a scope:
//   Card card(view, "card name", width); ... content ...; const bool hovered = card.end();
class Card {
 public:
  static constexpr float kMargin = 12.0f;

  Card(const View& view, std::string name, float width);
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;
  ~Card();

  // The width available to the content.
  float content_width() const { return width_ - 2 * kMargin; }
  // Left edge of the content, in screen coordinates.
  float content_left() const { return origin_.x + kMargin; }

  // Closes the card, paints its frame and reports whether the pointer is over it.
  bool end();

 private:
  const View& view_;
  std::string name_;
  ImVec2 origin_;
  float width_;
  bool ended_ = false;
};

}  // namespace ondalink::ui
