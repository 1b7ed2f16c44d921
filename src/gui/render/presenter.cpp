// Before any header that includes GL/gl.h without the prototypes.
#include "gui/render/gl.hpp"
#include "gui/render/presenter.hpp"

#include <GL/glx.h>

#include <cstring>
#include <utility>

namespace ondalink::render {
namespace {

// Matches whole words of a space-separated list: a name found inside a longer one fails the test
// on its neighbours, and the search resumes one character further on. A null list holds nothing.
bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

Presenter::Presenter(std::function<void()> swap) : swap_(std::move(swap)) {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!display || !drawable) return;
  if (!has_extension(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
    return;
  const auto address = glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA"));
  if (!address) return;
  // Set together with the display and drawable, once nothing can fail any more. After an earlier
  // return it stays null, so image_kind() picks the framebuffer object and present() swaps.
  copy_sub_buffer_ = reinterpret_cast<CopySubBuffer>(address);
  display_ = display;
  drawable_ = drawable;
}

void Presenter::present(const OffscreenTarget& image, const DamageRegion& damage, bool whole) {
  const PixelRect bounds = image.bounds();
  if (image.kind() == OffscreenTarget::Kind::BackBuffer && copy_sub_buffer_) {
    const std::vector<PixelRect> whole_image{bounds};
    for (const PixelRect& rect : whole ? whole_image : damage.rects()) {
      // GLX counts y from the bottom of the window: in an image 600 high, rows 10 to 30 start at y
      // = 600 - 30 = 570.
      copy_sub_buffer_(display_, drawable_, rect.x0, bounds.y1 - rect.y1, rect.x1 - rect.x0, rect.y1 - rect.y0);
    }
    // Leaves without swapping: a swap would make the back buffer's pixels undefined, and the next
    // frame builds on them.
    return;
  }
  if (image.kind() == OffscreenTarget::Kind::FramebufferObject && image.ready()) {
    glDisable(GL_SCISSOR_TEST);  // it would clip the copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, image.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Acts on the draw framebuffer bound at that moment, so it has to follow the binding of 0, the
    // window.
    glDrawBuffer(GL_BACK);
    glBlitFramebuffer(0, 0, bounds.x1, bounds.y1, 0, 0, bounds.x1, bounds.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Otherwise the frame was drawn straight into the back buffer.
  swap_();
}

}  // namespace ondalink::render
