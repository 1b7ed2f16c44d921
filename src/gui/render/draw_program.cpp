/*
 * Compiles and links the two shader programs that draw ImGui's triangles and records the vertex
 * layout they share. DrawProgram::create compiles one vertex shader and links it with each
 * fragment shader in turn, with the attributes bound to the same locations, so a single vertex
 * array serves both programs. A step that fails fills the error string and hands back an empty
 * object, at which create stops; what was built until then is deleted by its GlObject owner. An
 * OpenGL context must be current throughout.
 */
#include "gui/render/gl.hpp"
#include "gui/render/draw_program.hpp"

#include <imgui.h>

#include <cstddef>
#include <vector>

namespace ondalink::render {
namespace {

constexpr const char* kVertexShader = R"(#version 130
uniform mat4 u_projection;
in vec2 a_position;
in vec2 a_uv;
in vec4 a_colour;
out vec2 v_uv;
out vec4 v_colour;
void main() {
  v_uv = a_uv;
  v_colour = a_colour;
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// Texel and colour are multiplied channel by channel, alpha included: a colour alpha of 0.5 on a
// texel alpha of 0.5 gives 0.25.
constexpr const char* kFragmentShader = R"(#version 130
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() {
  vec4 texel = texture(u_texture, v_uv);
  o_colour = v_colour * texel;
}
)";

// Opaque images: their texels as they are. Without the colour's modulation the
// software rasteriser recognises a plain texture copy and takes its fast path.
constexpr const char* kImageFragmentShader = R"(#version 130
uniform sampler2D u_texture;
in vec2 v_uv;
out vec4 o_colour;
void main() {
  o_colour = texture(u_texture, v_uv);
}
)";

// Fixed locations, bound before linking, so that the vertex array need not depend on what the
// linker would choose.
enum Attribute : GLuint { kPosition = 0, kUv = 1, kColour = 2 };

std::string info_log(GLuint object, bool is_program) {
  GLint length = 0;
  if (is_program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The reported length includes the terminating zero; with no log, the one zero byte still makes
  // a valid empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (is_program) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return text.data();
}

GlShader compile(GLenum kind, const char* source, std::string& error) {
  GlShader shader(glCreateShader(kind));
  glShaderSource(shader.get(), 1, &source, nullptr);
  glCompileShader(shader.get());
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
  if (compiled != GL_TRUE) {
    error = "OpenGL shader: " + info_log(shader.get(), false);
    // The log is read before this return, which deletes the failed shader.
    return {};
  }
  return shader;
}

}  // namespace

namespace {

GlProgram link(const GlShader& vertex, const char* fragment_source, std::string& error) {
  const GlShader fragment = compile(GL_FRAGMENT_SHADER, fragment_source, error);
  if (!fragment) return {};
  GlProgram result(glCreateProgram());
  const GLuint program = result.get();
  glAttachShader(program, vertex.get());
  glAttachShader(program, fragment.get());
  // Locations bound here take effect only when the program is linked, so these calls must stay
  // ahead of glLinkProgram.
  glBindAttribLocation(program, kPosition, "a_position");
  glBindAttribLocation(program, kUv, "a_uv");
  glBindAttribLocation(program, kColour, "a_colour");
  glBindFragDataLocation(program, 0, "o_colour");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // Detached whether or not linking worked: a shader that stays attached is not freed until its
  // program is.
  glDetachShader(program, vertex.get());
  glDetachShader(program, fragment.get());
  if (linked != GL_TRUE) {
    error = "OpenGL program: " + info_log(program, true);
    return {};
  }
  return result;
}

}  // namespace

std::optional<DrawProgram> DrawProgram::create(std::string& error) {
  const GlShader vertex = compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vertex) return std::nullopt;

  DrawProgram result;
  result.program = link(vertex, kFragmentShader, error);
  if (!result.program) return std::nullopt;
  result.image_program = link(vertex, kImageFragmentShader, error);
  if (!result.image_program) return std::nullopt;
  // Uniform locations belong to one program, so the same names are looked up again for the image
  // program.
  result.projection = glGetUniformLocation(result.program.get(), "u_projection");
  result.texture = glGetUniformLocation(result.program.get(), "u_texture");
  result.image_projection = glGetUniformLocation(result.image_program.get(), "u_projection");
  result.image_texture = glGetUniformLocation(result.image_program.get(), "u_texture");

  GLuint name = 0;
  glGenVertexArrays(1, &name);
  result.vertex_array = GlVertexArray(name);
  glGenBuffers(1, &name);
  result.vertices = GlBuffer(name);
  glBindVertexArray(result.vertex_array.get());
  // glVertexAttribPointer stores the buffer bound at the time of the call in the vertex array, so
  // both must be bound before the layout is described.
  glBindBuffer(GL_ARRAY_BUFFER, result.vertices.get());
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kUv);
  glEnableVertexAttribArray(kColour);
  constexpr GLsizei stride = sizeof(ImDrawVert);
  glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  // Normalised: a colour byte of 255 reaches the shader as 1.0, and 0 as 0.0.
  glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return result;
}

}  // namespace ondalink::render
