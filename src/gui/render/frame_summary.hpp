#pragma once

#include <cstdint>
#include <vector>

#include <imgui.h>

#include "gui/render/pixel_rect.hpp"

namespace ondalink::render {

// What a frame's triangle draws, reduced to what tells two frames apart: a hash
// of its vertices, texture and scissor, and the pixels it can touch.
struct TriangleSummary {
  std::uint64_t hash = 0;
  PixelRect pixels;  // already inside its command's scissor and the framebuffer
};

// A draw list's commands, as far as they decide what its triangles draw.
struct CommandKey {
  float clip[4];
  void* texture;
  unsigned int vertex_offset;
  unsigned int index_offset;
  unsigned int element_count;
  bool operator==(const CommandKey&) const = default;
};

struct DrawListSummary {
  const void* identity = nullptr;  // ImGui keeps one draw list per window
  bool unchanged = false;          // the same buffers as in the previous frame
  std::vector<TriangleSummary> triangles;
  // The list's buffers as drawn, to find an unchanged list at the cost of a
  // comparison instead of hashing every triangle again.
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  std::vector<CommandKey> commands;
};

// A frame's draw data as the damage search needs it. Kept from one frame to the
// next; summarise() reuses its buffers.
struct FrameSummary {
  PixelRect framebuffer;  // {0, 0, width, height}
  float display_pos[2] = {0, 0};
  float framebuffer_scale[2] = {1, 1};
  bool drawable = false;    // a framebuffer of at least one pixel
  bool has_callbacks = false;  // user callbacks draw what the triangles do not say
  std::vector<DrawListSummary> lists;
};

// Summarises `draw_data` into `out`, whose buffers are reused. Lists equal to
// those of `previous` are taken over from it (marked unchanged) rather than
// hashed again: `previous` must not be read for them afterwards.
void summarise(const ImDrawData& draw_data, FrameSummary& previous, FrameSummary& out);

// The scissor ImGui asks for a command, in framebuffer pixels; empty when the
// command draws nothing.
PixelRect command_scissor(const ImDrawCmd& command, const ImDrawData& draw_data,
                          const PixelRect& framebuffer);

}  // namespace ondalink::render
