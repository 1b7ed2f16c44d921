/*
 * Draws ImGui frames with OpenGL, repainting only the damaged parts. render() summarises the new
 * draw data, compares it with the summary of the frame shown, then clears each damaged rectangle
 * and draws the triangles that can touch it. Opaque images drawn as plain quads act as occluders:
 * rectangles are split along their edges so that triangles beneath can be skipped. The steps share
 * `shown_`, `occluders_` and `batches_`, so they depend on the order in which render() calls them,
 * and they need the OpenGL context to be current.
 */
#include "gui/render/gl.hpp"
#include "gui/render/damage_renderer.hpp"

#include <imgui.h>

#include "gui/render/find_damage.hpp"

#include <cstring>
#include <utility>

namespace ondalink::render {

std::unique_ptr<DamageRenderer> DamageRenderer::create(Colour background, OffscreenTarget::Kind image,
                                                       std::string& error) {
  std::optional<DrawProgram> program = DrawProgram::create(error);
  if (!program) return nullptr;
  return std::unique_ptr<DamageRenderer>(new DamageRenderer(std::move(*program), background, image));
}

namespace {

// Texture swizzling is core from OpenGL 3.3; an older context may still offer it as an extension.
// The names are fetched one by one because core profiles have no single extension string.
bool has_texture_swizzle() {
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major > 3 || (major == 3 && minor >= 3)) return true;
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (name && std::strcmp(name, "GL_ARB_texture_swizzle") == 0) return true;
  }
  return false;
}

}  // namespace

void DamageRenderer::upload_font_atlas(ImFontAtlas& atlas) {
  GLuint name = 0;
  glGenTextures(1, &name);
  font_texture_ = GlTexture(name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Alpha8 rows are `width` bytes long without padding; under the default alignment of 4, a width
  // that is not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  if (has_texture_swizzle()) {
    // Coverage only, a quarter of the memory of RGBA; the texture reads as white with that alpha.
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  } else {
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // The id is the texture name alone, without kOpaqueTexture, so gather() marks text as blended.
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)));
  // glTexImage2D has taken its copy of the pixels, so the atlas can drop its own.
  atlas.ClearTexData();
  // Text already on screen came from the previous texture, so none of it is kept.
  whole_next_ = true;
}

// Returns the region redrawn, empty when nothing had to be. The reference is to a member that the
// next call overwrites.
const DamageRegion& DamageRenderer::render(const ImDrawData& draw_data) {
  damage_.clear();
  drew_whole_ = false;
  summarise(draw_data, shown_, next_);
  if (!next_.drawable) {
    // Nothing to draw into (a minimised window): what is shown is unknown afterwards.
    whole_next_ = true;
    return damage_;
  }
  // Both checks come before the comparison, since either can demand a full redraw, and
  // find_damage() is then not run at all.
  if (glGetGraphicsResetStatus() != GL_NO_ERROR) whole_next_ = true;
  if (target_.ensure_size(next_.framebuffer.x1, next_.framebuffer.y1)) whole_next_ = true;

  // A false result from find_damage() also means a full redraw; cover() then discards whatever was
  // added to `damage_`.
  if (whole_next_ || !find_damage(shown_, next_, damage_)) {
    damage_.cover(next_.framebuffer);
    drew_whole_ = true;
  }
  damage_.clip_to(next_.framebuffer);
  whole_next_ = false;
  // From here on `shown_` describes the frame being drawn: the steps below read its framebuffer
  // size and triangles. The old summary becomes the one that the next call fills.
  std::swap(shown_, next_);
  if (damage_.empty()) return damage_;

  // Without an off-screen image (it could not be made) the frame goes straight to
  // the window's back buffer, whole.
  if (!target_.ready() && !drew_whole_) {
    damage_.cover(shown_.framebuffer);
    drew_whole_ = true;
  }
  target_.bind_for_drawing();
  set_up_state(draw_data);
  find_occluders(draw_data);
  for (const PixelRect& rect : split_by_occluders(damage_.rects())) draw_rect(draw_data, rect);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // A window's back buffer has undefined contents after a swap, so the next frame cannot build on
  // this one.
  if (!target_.ready()) whole_next_ = true;
  return damage_;
}

void DamageRenderer::set_up_state(const ImDrawData& draw_data) {
  const PixelRect& frame = shown_.framebuffer;
  glViewport(0, 0, frame.x1, frame.y1);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has factors of its own so that the cleared value of 1 survives: a source alpha of 0.25
  // gives 0.25 + 1 * 0.75 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  const float left = draw_data.DisplayPos.x;
  const float right = left + draw_data.DisplaySize.x;
  const float top = draw_data.DisplayPos.y;
  const float bottom = top + draw_data.DisplaySize.y;
  // Column-major, from ImGui's points to OpenGL's -1 to 1. On a display 200 wide starting at 0, x
  // = 50 becomes 50 * 2 / 200 - 1 = -0.5. The y scale is negative because ImGui's y grows
  // downwards.
  const float projection[16] = {
      2.0f / (right - left),           0.0f, 0.0f, 0.0f,
      0.0f, 2.0f / (top - bottom),           0.0f, 0.0f,
      0.0f, 0.0f, -1.0f, 0.0f,
      (right + left) / (left - right), (top + bottom) / (bottom - top), 0.0f, 1.0f,
  };
  glUseProgram(program_.image_program.get());
  glUniformMatrix4fv(program_.image_projection, 1, GL_FALSE, projection);
  glUniform1i(program_.image_texture, 0);
  // The blending program is set last and stays in use: draw_rect() expects it, with blending on,
  // at its start and restores both at its end.
  glUseProgram(program_.program.get());
  glUniformMatrix4fv(program_.projection, 1, GL_FALSE, projection);
  glUniform1i(program_.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(program_.vertex_array.get());
  glBindBuffer(GL_ARRAY_BUFFER, program_.vertices.get());
}

void DamageRenderer::scissor(const PixelRect& rect) const {
  // OpenGL counts rows from the bottom: in a frame 600 high, y from 100 to 150 gives a box that
  // starts at 600 - 150 = 450 and is 50 high.
  glScissor(rect.x0, shown_.framebuffer.y1 - rect.y1, rect.x1 - rect.x0, rect.y1 - rect.y0);
}

void DamageRenderer::draw_rect(const ImDrawData& draw_data, const PixelRect& rect) {
  // glClear obeys the scissor, so the pixels outside `rect` keep what earlier frames drew.
  scissor(rect);
  glClearColor(background_.r, background_.g, background_.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  gather(draw_data, rect);
  if (batches_.empty()) return;
  // Fresh storage for each rectangle, so the driver need not wait for draws still reading the
  // previous vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size()), staging_.data(), GL_STREAM_DRAW);
  GLuint bound_texture = 0;
  bool blending = true;
  for (const Batch& batch : batches_) {
    if (batch.texture != bound_texture) {
      bound_texture = batch.texture;
      glBindTexture(GL_TEXTURE_2D, bound_texture);
    }
    // An opaque image replaces what lies under it: without blending, the software
    // rasteriser copies its texels at a fraction of the cost.
    if (batch.opaque == blending) {
      blending = !batch.opaque;
      if (blending) {
        glEnable(GL_BLEND);
        glUseProgram(program_.program.get());
      } else {
        glDisable(GL_BLEND);
        glUseProgram(program_.image_program.get());
      }
    }
    scissor(batch.scissor);
    glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
  }
  if (!blending) {
    glEnable(GL_BLEND);
    glUseProgram(program_.program.get());
  }
}

// Must run after the swap in render(), as it pairs each command with the triangles in `shown_`.
// `triangle` moves on before any `continue`, which keeps the two in step.
void DamageRenderer::find_occluders(const ImDrawData& draw_data) {
  occluders_.clear();
  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList& list = *draw_data.CmdLists[n];
    const std::vector<TriangleSummary>& triangles = shown_.lists[static_cast<std::size_t>(n)].triangles;
    std::size_t triangle = 0;
    for (const ImDrawCmd& command : list.CmdBuffer) {
      const std::size_t first = triangle;
      triangle += command.ElemCount / 3;
      const auto texture_id = reinterpret_cast<std::uintptr_t>(command.TextureId);
      if (command.UserCallback || (texture_id & kOpaqueTexture) == 0 || command.ElemCount != 6) continue;
      // An image's quad: its corners two x and two y values apart, so that it covers its whole box.
      const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
      const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
      float x_min = vertices[indices[0]].pos.x, x_max = x_min, y_min = vertices[indices[0]].pos.y, y_max = y_min;
      for (int i = 1; i < 6; ++i) {
        const ImVec2 p = vertices[indices[i]].pos;
        x_min = std::min(x_min, p.x), x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y), y_max = std::max(y_max, p.y);
      }
      bool axis_aligned = true;
      for (int i = 0; i < 6; ++i) {
        const ImVec2 p = vertices[indices[i]].pos;
        // Exact comparison works because the extremes are copies of the corners' own coordinates.
        // A rotated quad has corners that lie between them and is rejected.
        axis_aligned = axis_aligned && (p.x == x_min || p.x == x_max) && (p.y == y_min || p.y == y_max);
      }
      if (!axis_aligned) continue;
      // The pixels the quad's triangles can touch, less a pixel all round: those it surely covers.
      PixelRect covered = bounding_union(triangles[first].pixels, triangles[first + 1].pixels);
      // An image two pixels wide or high, or less, leaves nothing here and hides nothing.
      covered = {covered.x0 + 1, covered.y0 + 1, covered.x1 - 1, covered.y1 - 1};
      // `first` records the image's place in the drawing order, which gather() needs to tell what
      // lies under it.
      if (!covered.empty()) occluders_.push_back({n, first, covered});
    }
  }
}

// Cuts the rectangles into pieces that together cover the same pixels, each tested against every
// occluder. Inside an occluder, a large triangle that sticks out of the image has only its covered
// part left, so gather() can drop it there.
const std::vector<PixelRect>& DamageRenderer::split_by_occluders(const std::vector<PixelRect>& rects) {
  pieces_.assign(rects.begin(), rects.end());
  for (const Occluder& o : occluders_) {
    std::vector<PixelRect> next;
    // A cut turns one piece into at most five, hence four more.
    next.reserve(pieces_.size() + 4);
    for (const PixelRect& p : pieces_) {
      const PixelRect inner = intersection(p, o.covered);
      if (inner.empty()) {
        next.push_back(p);
        continue;
      }
      // With p = {0, 0, 100, 100} and inner = {20, 30, 60, 70} the bands are {0, 0, 100, 30}, {0,
      // 70, 100, 100}, {0, 30, 20, 70} and {60, 30, 100, 70}. None overlap, and with inner their
      // areas add up to 10000.
      next.push_back(inner);
      // What lies around it: the bands above and below, then left and right.
      const PixelRect around[] = {{p.x0, p.y0, p.x1, inner.y0},
                                  {p.x0, inner.y1, p.x1, p.y1},
                                  {p.x0, inner.y0, inner.x0, inner.y1},
                                  {inner.x1, inner.y0, p.x1, inner.y1}};
      for (const PixelRect& band : around) {
        if (!band.empty()) next.push_back(band);
      }
    }
    pieces_ = std::move(next);
  }
  return pieces_;
}

// The triangles that can touch `rect`, in drawing order, as runs sharing a scissor and texture.
// A triangle whose part in `rect` lies wholly under an opaque image drawn later is left out.
void DamageRenderer::gather(const ImDrawData& draw_data, const PixelRect& rect) {
  staging_.clear();
  batches_.clear();
  const auto hidden = [&](int list, std::size_t triangle, const PixelRect& pixels) {
    for (const Occluder& o : occluders_) {
      // Only what is drawn before the image can be hidden by it. For an occluder at list 1,
      // triangle 8, that is list 0 and triangles 0 to 7 of list 1; its own triangles 8 and 9 stay,
      // so the image itself is drawn.
      if (list > o.list || (list == o.list && triangle >= o.first_triangle)) continue;
      if (pixels.x0 >= o.covered.x0 && pixels.y0 >= o.covered.y0 && pixels.x1 <= o.covered.x1 &&
          pixels.y1 <= o.covered.y1) {
        return true;
      }
    }
    return false;
  };
  GLint vertex_count = 0;
  for (int n = 0; n < draw_data.CmdListsCount; ++n) {
    const ImDrawList& list = *draw_data.CmdLists[n];
    const std::vector<TriangleSummary>& triangles = shown_.lists[static_cast<std::size_t>(n)].triangles;
    std::size_t triangle = 0;
    for (const ImDrawCmd& command : list.CmdBuffer) {
      if (command.UserCallback) continue;  // the interface adds none
      const std::size_t command_triangles = command.ElemCount / 3;
      const PixelRect clip = intersection(command_scissor(command, draw_data, shown_.framebuffer), rect);
      if (clip.empty()) {
        // Skipped triangles still count, or the commands after this one would read the wrong
        // summaries.
        triangle += command_triangles;
        continue;
      }
      const auto texture_id = reinterpret_cast<std::uintptr_t>(command.TextureId);
      const auto texture = static_cast<GLuint>(texture_id & kTextureNameMask);
      const bool opaque = (texture_id & kOpaqueTexture) != 0;
      const ImDrawIdx* indices = list.IdxBuffer.Data + command.IdxOffset;
      const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
      const GLint first = vertex_count;
      for (std::size_t t = 0; t < command_triangles; ++t, ++triangle) {
        if (!triangles[triangle].pixels.intersects(clip)) continue;
        if (!occluders_.empty() && hidden(n, triangle, intersection(triangles[triangle].pixels, clip))) continue;
        for (std::size_t corner = 0; corner < 3; ++corner) {
          // Corners are copied out in index order, so glDrawArrays needs no index buffer and the
          // command's offsets are already applied.
          const ImDrawVert& vertex = vertices[indices[t * 3 + corner]];
          const auto* bytes = reinterpret_cast<const unsigned char*>(&vertex);
          staging_.insert(staging_.end(), bytes, bytes + sizeof(ImDrawVert));
        }
        vertex_count += 3;
      }
      if (vertex_count == first) continue;
      // Only the last batch may grow, which keeps the drawing order: commands with textures A, B,
      // A give three batches, not two.
      if (!batches_.empty() && batches_.back().scissor == clip && batches_.back().texture == texture &&
          batches_.back().opaque == opaque && batches_.back().first + batches_.back().count == first) {
        batches_.back().count += vertex_count - first;
      } else {
        batches_.push_back({first, vertex_count - first, clip, texture, opaque});
      }
    }
  }
}

}  // namespace ondalink::render
