#pragma once

namespace ondalink {

// How the window system's coordinates relate to the interface's points and to
// framebuffer pixels. On X11 and Windows window coordinates are pixels and the
// content scale says how many make a point; on macOS and Wayland they are
// already points and the framebuffer is larger.
struct DisplayMetrics {
  float coords_per_point = 1.0f;
  float pixels_per_point = 1.0f;
};

DisplayMetrics compute_display_metrics(int window_width, int framebuffer_width,
                                       float content_scale);

}  // namespace ondalink
