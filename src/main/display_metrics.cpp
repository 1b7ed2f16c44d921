/*
 * Works out both ratios from the window and framebuffer widths, falling back to the content scale
 * when a width is zero or negative.
 */
#include "main/display_metrics.hpp"

namespace ondalink {

DisplayMetrics compute_display_metrics(int window_width, int framebuffer_width,
                                       float content_scale) {
  if (content_scale <= 0.0f) content_scale = 1.0f;
  if (window_width <= 0 || framebuffer_width <= 0) return {content_scale, content_scale};
  const float pixels_per_coord = static_cast<float>(framebuffer_width) / window_width;
  // Widths 800 and 1600 give {1, 2}; equal widths with scale 1.5 give {1.5, 1.5}.
  if (pixels_per_coord > 1.01f) return {1.0f, pixels_per_coord};
  return {content_scale, content_scale * pixels_per_coord};
}

}  // namespace ondalink
