#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "gui/render/damage_region.hpp"
#include "gui/render/draw_program.hpp"
#include "gui/render/frame_summary.hpp"
#include "gui/render/offscreen_target.hpp"

struct ImDrawData;
struct ImFontAtlas;

namespace ondalink::render {

// Draws ImGui's frames into a persistent off-screen image, redrawing only the
// pixels that changed since the previous frame: the triangles of both frames are
// compared (see find_damage), the changed rectangles cleared, and only the
// triangles that touch them drawn again, scissored to them. The image then holds
// exactly what a full redraw would have drawn.
//
// Needs a current OpenGL 3 context for its whole life.
class DamageRenderer {
 public:
  // An image's ImGui id: drawn opaque (without blending) it simply replaces what
  // lies under it, and `version`, changed whenever its texels change, tells the
  // damage search that it must be drawn again though its quad did not move.
  static ImTextureID opaque_image(GLuint texture, std::uint32_t version) {
    const std::uintptr_t id = static_cast<std::uintptr_t>(texture) | kOpaqueTexture |
                              (static_cast<std::uintptr_t>(version & kVersionMask) << kVersionShift);
    return reinterpret_cast<ImTextureID>(id);
  }
  static constexpr std::uintptr_t kTextureNameMask = 0xFFFFFFFFu;
  static constexpr std::uintptr_t kOpaqueTexture = std::uintptr_t{1} << 40;
  static constexpr unsigned kVersionShift = 41;
  static constexpr std::uint32_t kVersionMask = 0x3FFFFF;

  struct Colour {
    float r, g, b;
  };

  // Null and `error` filled when the shaders cannot be built. `image`: a framebuffer
  // object, or the window's back buffer when buffers are never swapped.
  static std::unique_ptr<DamageRenderer> create(Colour background, OffscreenTarget::Kind image, std::string& error);

  // Makes the atlas's coverage the font texture and frees the atlas's own copy
  // of the pixels; ImGui draws with the texture from then on.
  void upload_font_atlas(ImFontAtlas& atlas);

  // The next frame draws everything: the window was resized or exposed, or the
  // window system may have lost what was shown.
  void invalidate() { whole_next_ = true; }

  // Draws what changed. Returns the pixels drawn (top-left origin), empty when
  // the frame is the same as the one shown.
  const DamageRegion& render(const ImDrawData& draw_data);

  // Whether the last render() drew the whole image.
  bool drew_whole() const { return drew_whole_; }
  const OffscreenTarget& target() const { return target_; }

 private:
  DamageRenderer(DrawProgram program, Colour background, OffscreenTarget::Kind image)
      : program_(std::move(program)), background_(background), target_(image) {}

  struct Batch {
    GLint first;
    GLsizei count;
    PixelRect scissor;
    GLuint texture;
    bool opaque;
  };

  // An opaque image's quad, and the pixels it surely covers: what is drawn before it there is hidden.
  struct Occluder {
    int list;
    std::size_t first_triangle;
    PixelRect covered;
  };

  void set_up_state(const ImDrawData& draw_data);
  void find_occluders(const ImDrawData& draw_data);
  // The rectangles to draw: each damaged one cut along the occluders' edges, so
  // that inside an opaque image nothing drawn before it need be drawn.
  const std::vector<PixelRect>& split_by_occluders(const std::vector<PixelRect>& rects);
  void draw_rect(const ImDrawData& draw_data, const PixelRect& rect);
  void gather(const ImDrawData& draw_data, const PixelRect& rect);
  void scissor(const PixelRect& rect) const;

  DrawProgram program_;
  Colour background_;
  GlTexture font_texture_;
  OffscreenTarget target_;
  FrameSummary shown_;
  FrameSummary next_;
  DamageRegion damage_;
  std::vector<unsigned char> staging_;  // expanded ImDrawVert triples
  std::vector<Batch> batches_;
  std::vector<Occluder> occluders_;
  std::vector<PixelRect> pieces_;
  bool whole_next_ = true;
  bool drew_whole_ = false;
};

}  // namespace ondalink::render
