/*
 * Reduces a frame of ImGui draw data to a hash and a pixel box for each triangle, and spares
 * unchanged lists that work. summarise() sets the frame's geometry first, since scissors and boxes
 * are computed from it, then goes through the draw lists. A list whose buffers equal those at the
 * same place in the previous frame is swapped over whole; otherwise its buffers are copied and its
 * triangles hashed, command by command. The swap changes the previous summary too, so it is not a
 * read-only input.
 */
#include "gui/render/frame_summary.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ondalink::render {
namespace {

// The bit pattern, not the value: 0.0 and -0.0 differ here, which can cost a needless redraw but
// hides no change.
std::uint32_t bits_of(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A fast 64-bit mix; the damage search compares millions of these a second.
struct Hasher {
  // Not zero, because a zero state would stay zero after a zero word, and leading zero words would
  // leave no trace.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // Each step starts from the last one's result, so the order of the words counts as well as their
  // values.
  void add(std::uint64_t word) {
    state ^= word;
    state *= 0xBF58476D1CE4E5B9ull;
    state ^= state >> 31;
  }
  void add_vertex(const ImDrawVert& vertex) {
    add((std::uint64_t{bits_of(vertex.pos.x)} << 32) | bits_of(vertex.pos.y));
    add((std::uint64_t{bits_of(vertex.uv.x)} << 32) | bits_of(vertex.uv.y));
    add(vertex.col);
  }
};

// Starts the hash of each triangle in the command, so a new texture or scissor changes them all.
// The scissor is taken in whole pixels, so clip rectangles that round to the same pixels give the
// same salt. The casts to 32 bits keep a negative coordinate from spilling into the other half of
// the word.
std::uint64_t command_salt(const ImDrawCmd& command, const PixelRect& scissor) {
  Hasher hasher;
  hasher.add(reinterpret_cast<std::uintptr_t>(command.TextureId));
  hasher.add((std::uint64_t{static_cast<std::uint32_t>(scissor.x0)} << 32) |
             static_cast<std::uint32_t>(scissor.y0));
  hasher.add((std::uint64_t{static_cast<std::uint32_t>(scissor.x1)} << 32) |
             static_cast<std::uint32_t>(scissor.y1));
  return hasher.state;
}

// Every pixel whose centre the triangle can cover, with a pixel to spare for the
// rasteriser's snapping.
PixelRect triangle_pixels(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c,
                          const FrameSummary& frame, const PixelRect& scissor) {
  const float min_x = std::min({a.pos.x, b.pos.x, c.pos.x});
  const float max_x = std::max({a.pos.x, b.pos.x, c.pos.x});
  const float min_y = std::min({a.pos.y, b.pos.y, c.pos.y});
  const float max_y = std::max({a.pos.y, b.pos.y, c.pos.y});
  const float x0 = (min_x - frame.display_pos[0]) * frame.framebuffer_scale[0];
  const float x1 = (max_x - frame.display_pos[0]) * frame.framebuffer_scale[0];
  const float y0 = (min_y - frame.display_pos[1]) * frame.framebuffer_scale[1];
  const float y1 = (max_y - frame.display_pos[1]) * frame.framebuffer_scale[1];
  // With an infinite or NaN bound no box can be computed; the whole scissor is the largest area
  // the triangle could touch.
  if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) return scissor;
  // Clamped first: a far-off vertex must not overflow the conversion.
  const auto to_pixel = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
  // An x range of 10.3 to 20.6 becomes 9 to 22: rounded outwards to 10 and 21, then widened by one
  // on each side.
  const PixelRect box{to_pixel(std::floor(x0)) - 1, to_pixel(std::floor(y0)) - 1,
                      to_pixel(std::ceil(x1)) + 1, to_pixel(std::ceil(y1)) + 1};
  return intersection(box, scissor);
}

}  // namespace

PixelRect command_scissor(const ImDrawCmd& command, const ImDrawData& draw_data,
                          const PixelRect& framebuffer) {
  const ImVec2 offset = draw_data.DisplayPos;
  const ImVec2 scale = draw_data.FramebufferScale;
  const float min_x = (command.ClipRect.x - offset.x) * scale.x;
  const float min_y = (command.ClipRect.y - offset.y) * scale.y;
  const float max_x = (command.ClipRect.z - offset.x) * scale.x;
  const float max_y = (command.ClipRect.w - offset.y) * scale.y;
  // Written as a negated test so that NaN, which fails every comparison, also ends as an empty
  // rectangle.
  if (!(max_x > min_x && max_y > min_y)) return {};
  const auto to_pixel = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
  const int x0 = to_pixel(min_x);
  const int y0 = to_pixel(min_y);
  // Origin and size are truncated separately: 10.6 to 20.5 gives x0 = 10 and a width of 9, so x1 =
  // 19, not 20.
  const PixelRect scissor{x0, y0, x0 + to_pixel(max_x - min_x), y0 + to_pixel(max_y - min_y)};
  return intersection(scissor, framebuffer);
}

namespace {

CommandKey key_of(const ImDrawCmd& command) {
  return {{command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w},
          command.TextureId,
          command.VtxOffset,
          command.IdxOffset,
          command.ElemCount};
}

// The sizes are compared first, so memcmp stays within both buffers; the empty case skips it
// because the data pointers may then be null.
template <class T>
bool same_contents(const ImVector<T>& now, const std::vector<T>& before) {
  return static_cast<std::size_t>(now.Size) == before.size() &&
         (before.empty() || std::memcmp(now.Data, before.data(), before.size() * sizeof(T)) == 0);
}

// The address alone proves nothing, as ImGui refills the same list each frame, so the contents are
// compared as well.
bool same_list(const ImDrawList& list, const DrawListSummary& before) {
  if (&list != before.identity || !same_contents(list.VtxBuffer, before.vertices) ||
      !same_contents(list.IdxBuffer, before.indices) ||
      static_cast<std::size_t>(list.CmdBuffer.Size) != before.commands.size())
    return false;
  for (int c = 0; c < list.CmdBuffer.Size; ++c) {
    // A list with a callback never counts as the same, so summarise() walks its commands again and
    // sets has_callbacks.
    if (list.CmdBuffer[c].UserCallback || !(key_of(list.CmdBuffer[c]) == before.commands[static_cast<std::size_t>(c)]))
      return false;
  }
  return true;
}

template <class T>
void copy_into(const ImVector<T>& from, std::vector<T>& to) {
  to.assign(from.Data, from.Data + from.Size);
}

}  // namespace

void summarise(const ImDrawData& draw_data, FrameSummary& previous, FrameSummary& out) {
  // Truncated, not rounded: a display width of 100.5 at scale 1.5 is 150.75, hence 150 pixels.
  const int width = static_cast<int>(draw_data.DisplaySize.x * draw_data.FramebufferScale.x);
  const int height = static_cast<int>(draw_data.DisplaySize.y * draw_data.FramebufferScale.y);
  out.framebuffer = {0, 0, std::max(width, 0), std::max(height, 0)};
  out.drawable = !out.framebuffer.empty();
  out.display_pos[0] = draw_data.DisplayPos.x;
  out.display_pos[1] = draw_data.DisplayPos.y;
  out.framebuffer_scale[0] = draw_data.FramebufferScale.x;
  out.framebuffer_scale[1] = draw_data.FramebufferScale.y;
  out.has_callbacks = false;
  out.lists.resize(static_cast<std::size_t>(std::max(draw_data.CmdListsCount, 0)));
  // Boxes and scissors depend on all of these, so after a change even a list with identical
  // buffers must be summarised again.
  const bool same_geometry = previous.framebuffer == out.framebuffer &&
                             previous.display_pos[0] == out.display_pos[0] &&
                             previous.display_pos[1] == out.display_pos[1] &&
                             previous.framebuffer_scale[0] == out.framebuffer_scale[0] &&
                             previous.framebuffer_scale[1] == out.framebuffer_scale[1];

  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList& list = *draw_data.CmdLists[n];
    const std::size_t index = static_cast<std::size_t>(n);
    DrawListSummary& summary = out.lists[index];
    if (same_geometry && index < previous.lists.size() && same_list(list, previous.lists[index])) {
      // Moves the summary without copying; the previous frame receives this slot's older one in
      // exchange.
      std::swap(summary, previous.lists[index]);
      summary.unchanged = true;
      continue;
    }
    summary.identity = &list;
    summary.unchanged = false;
    copy_into(list.VtxBuffer, summary.vertices);
    copy_into(list.IdxBuffer, summary.indices);
    summary.commands.clear();
    summary.triangles.clear();
    summary.triangles.reserve(static_cast<std::size_t>(list.IdxBuffer.Size / 3));
    for (const ImDrawCmd& command : list.CmdBuffer) {
      // Recorded before the callback test, so that there is one key per command, as same_list()
      // expects when it compares counts and positions.
      summary.commands.push_back(key_of(command));
      if (command.UserCallback) {
        out.has_callbacks = true;
        continue;
      }
      const PixelRect scissor = command_scissor(command, draw_data, out.framebuffer);
      const std::uint64_t salt = command_salt(command, scissor);
      // Index values count from the command's own vertex offset, not from the start of the vertex
      // buffer.
      const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
      const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
      // Steps through whole triangles in drawing order: an element count of 6 gives i = 0 and 3.
      for (unsigned int i = 0; i + 2 < command.ElemCount; i += 3) {
        const ImDrawVert& a = vertices[indices[i]];
        const ImDrawVert& b = vertices[indices[i + 1]];
        const ImDrawVert& c = vertices[indices[i + 2]];
        Hasher hasher;
        hasher.add(salt);
        hasher.add_vertex(a);
        hasher.add_vertex(b);
        hasher.add_vertex(c);
        summary.triangles.push_back({hasher.state, triangle_pixels(a, b, c, out, scissor)});
      }
    }
  }
}

}  // namespace ondalink::render
