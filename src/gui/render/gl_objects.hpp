/*
 * Gives an OpenGL object name a single owner that deletes it. The delete function is part of the
 * type, so a texture cannot be moved into a buffer's owner by mistake. Name 0 means that nothing
 * is owned, and moving from an owner leaves it at 0.
 */
#pragma once

#include <utility>

#include <GL/gl.h>

namespace ondalink::render {

// One OpenGL object name, deleted with its owner. The context that made it must
// be current when it is destroyed.
template <void (*Delete)(GLuint)>
class GlObject {
 public:
  GlObject() = default;
  explicit GlObject(GLuint name) : name_(name) {}
  GlObject(GlObject&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    if (this != &other) {
      // The object held until now is deleted first; without the check above, a self-move would
      // delete its own.
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  ~GlObject() { reset(); }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void reset() {
    // Set to 0 as it is handed over, so a second reset() deletes nothing.
    if (name_ != 0) Delete(std::exchange(name_, 0));
  }

 private:
  GLuint name_ = 0;
};

namespace gl_delete {
void buffer(GLuint name);
void vertex_array(GLuint name);
void texture(GLuint name);
void framebuffer(GLuint name);
void shader(GLuint name);
void program(GLuint name);
}  // namespace gl_delete

using GlBuffer = GlObject<gl_delete::buffer>;
using GlVertexArray = GlObject<gl_delete::vertex_array>;
using GlTexture = GlObject<gl_delete::texture>;
using GlFramebuffer = GlObject<gl_delete::framebuffer>;
using GlShader = GlObject<gl_delete::shader>;
using GlProgram = GlObject<gl_delete::program>;

}  // namespace ondalink::render
