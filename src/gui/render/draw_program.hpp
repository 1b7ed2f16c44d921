#pragma once

#include <optional>
#include <string>

#include "gui/render/gl_objects.hpp"

namespace ondalink::render {

// The shader programs and vertex layout that draw ImGui's triangles, as expanded
// ImDrawVert triples in one stream buffer.
struct DrawProgram {
  GlProgram program;
  GlVertexArray vertex_array;
  GlBuffer vertices;
  GLint projection = -1;
  GLint texture = -1;
  // Opaque images: the texels alone.
  GlProgram image_program;
  GLint image_projection = -1;
  GLint image_texture = -1;

  // Null and `error` filled when the shaders do not compile or link.
  static std::optional<DrawProgram> create(std::string& error);
};

}  // namespace ondalink::render
