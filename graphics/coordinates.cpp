// Coordinate mapping: the viewport (VIEW), logical coordinates (WINDOW), and POINT.
#include "graphics/graphics_private.h"

#include <algorithm>
#include <cmath>

// Far-off points stay far off without overflowing the pixel type.
template <class T>
static int32_t nearest_clamped(T v) {
  // The negated test is true for NaN as well as for anything at or below -1e9, so both clamp to
  // the lower bound. The ±1e9 bounds leave room under the int32 limit of about 2.1e9 for the
  // origin added afterwards.
  if (!(v > T(-1e9))) return -1000000000;  // NaN too
  if (v > T(1e9)) return 1000000000;
  // nearbyint rounds in the current rounding mode, which is to nearest with halves to even by
  // default: 2.5 gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(v));
}

void gfx_map_point(const ImageSurface *image, float x, float y, bool extended, int32_t *px, int32_t *py) {
  const GraphicsState &g = image->gfx;
  // coord_mode 0 adds no origin. Mode 1, set by VIEW, adds the viewport origin. Mode 2, set by
  // WINDOW, also applies the scale and offset.
  if (g.coord_mode != 2) {
    int32_t ox = g.coord_mode ? g.view_origin_x : 0, oy = g.coord_mode ? g.view_origin_y : 0;
    *px = nearest_clamped(x) + ox;
    *py = nearest_clamped(y) + oy;
    return;
  }
  // The extended branch rounds the product and sum once, in long double. The other branch rounds
  // the sum to float first, so the two can pick pixels one apart for values near a half.
  if (extended) {
    *px = nearest_clamped((long double)g.scale_x * x + g.offset_x) + g.view_origin_x;
    *py = nearest_clamped((long double)g.scale_y * y + g.offset_y) + g.view_origin_y;
  } else {
    *px = nearest_clamped(float(g.scale_x * x + g.offset_x)) + g.view_origin_x;
    *py = nearest_clamped(float(g.scale_y * y + g.offset_y)) + g.view_origin_y;
  }
}

void gfx_map_exact(const ImageSurface *image, double x, double y, double *px, double *py) {
  const GraphicsState &g = image->gfx;
  // The window transform is applied before the origin is added; gfx_unmap undoes the two steps in
  // the reverse order.
  if (g.coord_mode == 2) {
    x = double(g.scale_x) * x + g.offset_x;
    y = double(g.scale_y) * y + g.offset_y;
  }
  if (g.coord_mode) {
    x += g.view_origin_x;
    y += g.view_origin_y;
  }
  *px = x;
  *py = y;
}

// Example with scale 2, offset 10 and origin 5: px 35 becomes 30, then (30 - 10) / 2 = 10.
void gfx_unmap(const ImageSurface *image, double px, double py, float *x, float *y) {
  const GraphicsState &g = image->gfx;
  if (g.coord_mode) {
    px -= g.view_origin_x;
    py -= g.view_origin_y;
  }
  if (g.coord_mode == 2) {
    px = (px - g.offset_x) / g.scale_x;
    py = (py - g.offset_y) / g.scale_y;
  }
  *x = float(px);
  *y = float(py);
}

// An active WINDOW follows the viewport it maps onto.
static void fit_window(GraphicsState &g) {
  // Called whenever the viewport changes while a WINDOW is active. Example: a viewport spanning
  // 0..199 with a window of 0..100 gives a scale of 1.99.
  g.scale_x = float(g.view_x2 - g.view_x1) / (g.window_x2 - g.window_x1);
  g.scale_y = float(g.view_y2 - g.view_y1) / (g.window_y2 - g.window_y1);
  g.offset_x = -g.window_x1 * g.scale_x;
  g.offset_y = -g.window_y1 * g.scale_y;
  // With window_y1 above window_y2 (upward y), the smaller y has to land on the viewport's bottom
  // row. Example: window y 100..0 over a viewport 0..199 gives scale -1.99 and offset 199, so y 0
  // maps to 199 and y 100 maps to 0.
  if (g.window_y1 > g.window_y2) g.offset_y = -g.window_y2 * g.scale_y + float(g.view_y2 - g.view_y1);
}

void gfx_view(float x1, float y1, float x2, float y2, uint32_t fill, uint32_t border, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  bool coordinates = passed & 1;
  int32_t ix1 = 0, iy1 = 0, ix2 = 0, iy2 = 0;
  if (coordinates) {
    // The clamp comes before the int32 conversion. fmin returns 1e9 for NaN, so a NaN corner
    // becomes 1e9 and then fails the bounds test.
    ix1 = int32_t(std::nearbyint(std::fmax(std::fmin(x1, 1e9f), -1e9f)));
    iy1 = int32_t(std::nearbyint(std::fmax(std::fmin(y1, 1e9f), -1e9f)));
    ix2 = int32_t(std::nearbyint(std::fmax(std::fmin(x2, 1e9f), -1e9f)));
    iy2 = int32_t(std::nearbyint(std::fmax(std::fmin(y2, 1e9f), -1e9f)));
    auto inside_x = [&](int32_t v) { return v >= 0 && v < image->width; };
    auto inside_y = [&](int32_t v) { return v >= 0 && v < image->height; };
    // Every corner must lie on the image; with a width of 320, x may only be 0..319.
    if (!inside_x(ix1) || !inside_x(ix2) || !inside_y(iy1) || !inside_y(iy2)) {
      err_raise(GFX_ILLEGAL_FUNCTION);
      return;
    }
  } else if (passed & 14) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  GraphicsState &g = image->gfx;
  // VIEW resets DRAW's turn angle and scale.
  g.draw_angle = 0;
  g.draw_scale = 1.0;
  if (coordinates) {
    g.view_x1 = std::min(ix1, ix2), g.view_x2 = std::max(ix1, ix2);
    g.view_y1 = std::min(iy1, iy2), g.view_y2 = std::max(iy1, iy2);
    bool screen = passed & 2;
    // Without SCREEN, logical coordinates are measured from the viewport's top-left. With SCREEN
    // they stay absolute, and only clipping changes.
    g.view_origin_x = screen ? 0 : g.view_x1;
    g.view_origin_y = screen ? 0 : g.view_y1;
    if (g.coord_mode == 0) g.coord_mode = 1;
  } else {
    g.view_x1 = 0, g.view_y1 = 0, g.view_x2 = image->width - 1, g.view_y2 = image->height - 1;
    g.view_origin_x = 0, g.view_origin_y = 0;
    // Mode 2 survives a reset so that an active WINDOW is refitted to the full image below.
    if (g.coord_mode == 1) g.coord_mode = 0;
  }
  // The window's scale depends on the viewport size, so it must be refitted after any change.
  if (g.coord_mode == 2) fit_window(g);
  if (passed & 4) gfx_box_fill(g.window_x1, g.window_y1, g.window_x2, g.window_y2, fill);
  if (passed & 8) {
    // The border sits one pixel outside the viewport. The top and bottom rows run from x1-1 to
    // x2+1 so the corners are included, and gfx_put_pixel drops any part that falls off the image.
    for (int32_t x = g.view_x1 - 1; x <= g.view_x2 + 1; x++) {
      gfx_put_pixel(image, x, g.view_y1 - 1, border);
      gfx_put_pixel(image, x, g.view_y2 + 1, border);
    }
    // The side columns cover only the viewport rows, because the corner pixels were already drawn
    // by the loop above.
    for (int32_t y = g.view_y1; y <= g.view_y2; y++) {
      gfx_put_pixel(image, g.view_x1 - 1, y, border);
      gfx_put_pixel(image, g.view_x2 + 1, y, border);
    }
  }
}

void gfx_window(float x1, float y1, float x2, float y2, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  bool coordinates = passed & 1, screen = passed & 2;
  if (screen && !coordinates) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  GraphicsState &g = image->gfx;
  // The cursor is captured before the transform changes so that it keeps its pixel position
  // afterwards.
  float seen_x = g.gfx_x, seen_y = g.gfx_y;  // the cursor in viewport terms
  if (g.coord_mode == 2) {
    seen_x = g.gfx_x * g.scale_x + g.offset_x;
    seen_y = g.gfx_y * g.scale_y + g.offset_y;
  }
  if (coordinates) {
    // Equal corners would make the scale divide by zero.
    if (x1 == x2 || y1 == y2) {
      err_raise(GFX_ILLEGAL_FUNCTION);
      return;
    }
    float lx = std::min(x1, x2), hx = std::max(x1, x2);
    float first_y = std::min(y1, y2), second_y = std::max(y1, y2);
    if (!screen) std::swap(first_y, second_y);  // upward y: the top is the larger y
    g.coord_mode = 2;
    g.scale_x = float(g.view_x2 - g.view_x1) / (hx - lx);
    g.scale_y = float(g.view_y2 - g.view_y1) / (second_y - first_y);
    g.offset_x = -lx * g.scale_x;
    g.offset_y = -first_y * g.scale_y;
    if (!screen) g.offset_y = -second_y * g.scale_y + float(g.view_y2 - g.view_y1);
    g.window_x1 = lx, g.window_y1 = first_y, g.window_x2 = hx, g.window_y2 = second_y;
    // A SCREEN window that exactly matches the full image is treated as no window and falls
    // through to the reset below.
    bool identity = lx == 0 && first_y == 0 && hx == image->width - 1 && second_y == image->height - 1 && g.scale_x == 1 &&
                    g.scale_y == 1 && g.offset_x == 0 && g.offset_y == 0;
    if (!identity) {
      // Example: a cursor at viewport x 100 with a new scale of 2 and offset 0 becomes logical x
      // 50.
      g.gfx_x = (seen_x - g.offset_x) / g.scale_x;
      g.gfx_y = (seen_y - g.offset_y) / g.scale_y;
      return;
    }
  }
  g.coord_mode = 1;
  g.scale_x = g.scale_y = 1;
  g.offset_x = g.offset_y = 0;
  g.window_x1 = 0, g.window_y1 = 0, g.window_x2 = float(image->width - 1), g.window_y2 = float(image->height - 1);
  // Mode 0 applies only when the viewport also covers the whole image with no origin.
  if (g.view_x1 == 0 && g.view_y1 == 0 && g.view_x2 == image->width - 1 && g.view_y2 == image->height - 1 &&
      g.view_origin_x == 0 && g.view_origin_y == 0)
    g.coord_mode = 0;
  // Without a window, logical coordinates equal viewport coordinates, so the captured position can
  // be stored directly.
  g.gfx_x = seen_x;
  g.gfx_y = seen_y;
}

double gfx_point(float x, float y, int32_t passed) {
  if (err_pending()) return 0;
  if (passed & 1) {
    const ImageSurface *image = source_image;
    if (image->is_text) {
      err_raise(GFX_ILLEGAL_FUNCTION);
      return 0;
    }
    int32_t px, py;
    gfx_map_point(image, x, y, true, &px, &py);
    // Points outside the viewport read as -1 rather than as a pixel.
    if (!gfx_in_view(image, px, py)) return -1;
    return double(gfx_read_pixel(image, px, py));
  }
  const ImageSurface *image = dest_image;
  if (image->is_text) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return 0;
  }
  const GraphicsState &g = image->gfx;
  // Selectors of 1e6 or more in size, and NaN (whose comparison is false), become -1 and raise the
  // error.
  switch (std::fabs(x) < 1e6f ? int32_t(std::nearbyint(x)) : -1) {
    // Selectors 0 and 1 give the cursor in viewport terms, rounded and without the origin;
    // selectors 2 and 3 give it unrounded in logical terms.
    case 0: return double(std::nearbyint(g.coord_mode == 2 ? g.gfx_x * g.scale_x + g.offset_x : g.gfx_x));
    case 1: return double(std::nearbyint(g.coord_mode == 2 ? g.gfx_y * g.scale_y + g.offset_y : g.gfx_y));
    case 2: return g.gfx_x;
    case 3: return g.gfx_y;
    default: err_raise(GFX_ILLEGAL_FUNCTION); return 0;
  }
}
