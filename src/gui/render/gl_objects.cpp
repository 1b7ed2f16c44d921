/*
 * Gives each OpenGL delete call the same form, a function of one name, so that GlObject can take
 * it as a template argument.
 */
#include "gui/render/gl.hpp"
#include "gui/render/gl_objects.hpp"

namespace ondalink::render::gl_delete {

void buffer(GLuint name) { glDeleteBuffers(1, &name); }
void vertex_array(GLuint name) { glDeleteVertexArrays(1, &name); }
void texture(GLuint name) { glDeleteTextures(1, &name); }
void framebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
void shader(GLuint name) { glDeleteShader(name); }
void program(GLuint name) { glDeleteProgram(name); }

}  // namespace ondalink::render::gl_delete
