/*
 * Checks how window width, framebuffer width and content scale become the factors between layout
 * points, window coordinates and pixels.
 */
#include "main/display_metrics.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

TEST(DisplayMetrics, CoordinatesToPointsAndPixels) {
  struct Case {
    const char* what;
    int window_width, framebuffer_width;
    float content_scale;
    float coords_per_point, pixels_per_point;
  };
  // On Retina, scale 2 with 1120 coordinates over 2240 pixels gives 1 coordinate and 2 pixels per
  // point. A minimised window has no width to divide by, so both factors equal the scale.
  const Case cases[] = {
      {"ordinary X11 screen", 1120, 1120, 1.0f, 1.0f, 1.0f},
      {"X11 at 200 %: coordinates are pixels", 2240, 2240, 2.0f, 2.0f, 2.0f},
      {"macOS Retina: coordinates are points", 1120, 2240, 2.0f, 1.0f, 2.0f},
      {"nonsense scale reads as 1", 1120, 1120, 0.0f, 1.0f, 1.0f},
      {"minimised window", 0, 0, 1.5f, 1.5f, 1.5f},
  };
  for (const Case& c : cases) {
    const DisplayMetrics m = compute_display_metrics(c.window_width, c.framebuffer_width, c.content_scale);
    EXPECT_FLOAT_EQ(m.coords_per_point, c.coords_per_point) << c.what;
    EXPECT_FLOAT_EQ(m.pixels_per_point, c.pixels_per_point) << c.what;
  }
}

}  // namespace
}  // namespace ondalink
