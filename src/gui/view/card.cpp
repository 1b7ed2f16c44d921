/*
 * Draws a frame around content whose height is not known beforehand. The constructor opens a group
 * and sends the content to the front layer of a split draw list; end() closes the group, measures
 * it, then paints the frame into the back layer. A card cannot hold another one in the same
 * window, as ImGui does not nest such splits.
 */
#include "gui/view/card.hpp"

#include <imgui_internal.h>

#include <utility>

#include "gui/view/paint.hpp"

namespace ondalink::ui {

Card::Card(const View& view, std::string name, float width)
    : view_(view), name_(std::move(name)), origin_(ImGui::GetCursorScreenPos()), width_(width) {
  ImGui::GetWindowDrawList()->ChannelsSplit(2);
  ImGui::GetWindowDrawList()->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(origin_.x + kMargin, origin_.y + kMargin));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(content_width());
}

bool Card::end() {
  // The destructor calls this too, so an explicit call must not close the group twice.
  if (ended_) return false;
  ended_ = true;
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + kMargin;
  const ImRect frame(origin_, ImVec2(origin_.x + width_, bottom));

  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->ChannelsSetCurrent(0);
  draw->AddRectFilled(frame.Min, frame.Max, colour(28, 28, 33), 8.0f);
  draw->AddRect(frame.Min, frame.Max, colour(50, 50, 55), 8.0f, 0, 1.5f);
  // Joins the layers in order, back one first, which puts the frame under the content.
  draw->ChannelsMerge();

  reserve_block(frame);
  view_.record(name_);
  return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
         ImGui::IsMouseHoveringRect(frame.Min, frame.Max, false);
}

Card::~Card() { end(); }

}  // namespace ondalink::ui
