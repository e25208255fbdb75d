// Points, lines and boxes: PSET, PRESET, LINE with B, BF and styles, and the line
// clipper that keeps a style's phase across a clipped start.
#include "graphics/graphics_private.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Shared by PSET and PRESET: bit 1 of passed marks STEP and bit 2 an explicit colour. The graphics
// cursor moves to the point even when the pixel then falls outside the viewport.
static void point(float x, float y, uint32_t colour, int32_t passed, bool reset) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  gfx_cursor_point(image, passed & 1, &x, &y);
  // Without a colour, PSET uses the foreground and PRESET the background.
  if (!(passed & 2)) colour = reset ? image->back_colour : image->fore_colour;
  image->draw_colour = colour;
  int32_t px, py;
  gfx_map_point(image, x, y, true, &px, &py);
  // Only with a nonzero coord_mode is the point held to the viewport; otherwise gfx_put_pixel
  // clips it to the image alone.
  if (image->gfx.coord_mode != 0 && !gfx_in_view(image, px, py)) return;
  gfx_put_pixel(image, px, py, colour);
}

void gfx_pset(float x, float y, uint32_t colour, int32_t passed) { point(x, y, colour, passed, false); }
void gfx_preset(float x, float y, uint32_t colour, int32_t passed) { point(x, y, colour, passed, true); }

// Rounds to nearest through single precision, ties to even under the default rounding mode, so
// 90.5 gives 90, unlike walk's half-away-from-zero rounding.
static int32_t nearest_single(double v) { return int32_t(std::nearbyint(float(v))); }

// Moves (x1, y1), which lies outside the viewport, onto its edge towards (x2, y2).
static bool clip_start(const GraphicsState &g, int32_t *x1, int32_t *y1, int32_t x2, int32_t y2) {
  double L = g.view_x1, T = g.view_y1, R = g.view_x2, B = g.view_y2;
  double sx = *x1, sy = *y1;
  // hx is the x change per unit of y and hy the y change per unit of x; a horizontal or vertical
  // line divides by zero and gets an infinite slope whose sign still shows the direction.
  double hx = (x2 - sx) / std::fabs(y2 - sy), hy = (y2 - sy) / std::fabs(x2 - sx);
  // The first edge crossed towards (x2, y2) within the other axis's range wins. Example: viewport
  // 0..319 by 0..199, from (400, 50) towards (200, 150): hx = -2, hy = 0.5, y = 50 + 81 * 0.5 =
  // 90.5, so the start becomes (319, 90).
  if (sx > R && hx < 0) {
    double y = sy + (sx - R) * hy;
    if (y >= T && y <= B) return *x1 = g.view_x2, *y1 = nearest_single(y), true;
  }
  if (sx < L && hx > 0) {
    double y = sy + (L - sx) * hy;
    if (y >= T && y <= B) return *x1 = g.view_x1, *y1 = nearest_single(y), true;
  }
  if (sy < T && hy > 0) {
    double x = sx + (T - sy) * hx;
    if (x >= L && x <= R) return *x1 = nearest_single(x), *y1 = g.view_y1, true;
  }
  if (sy > B && hy < 0) {
    double x = sx + (sy - B) * hx;
    if (x >= L && x <= R) return *x1 = nearest_single(x), *y1 = g.view_y2, true;
  }
  return false;
}

// False when no part of the line lies in the viewport. start_moved receives the larger of the
// start's x and y shifts, so a style can resume at the right phase.
bool gfx_clip_line(const ImageSurface *image, int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2, int32_t *start_moved) {
  const GraphicsState &g = image->gfx;
  *start_moved = 0;
  auto outside = [&](int32_t x, int32_t y) { return x < g.view_x1 || x > g.view_x2 || y < g.view_y1 || y > g.view_y2; };
  if (outside(*x1, *y1)) {
    bool same_side = (*x1 < g.view_x1 && *x2 < g.view_x1) || (*x1 > g.view_x2 && *x2 > g.view_x2) ||
                     (*y1 < g.view_y1 && *y2 < g.view_y1) || (*y1 > g.view_y2 && *y2 > g.view_y2);
    if ((*x1 == *x2 && *y1 == *y2) || same_side) return false;
    int32_t ox = *x1, oy = *y1;
    if (!clip_start(g, x1, y1, *x2, *y2)) return false;
    *start_moved = int32_t(std::max(std::llabs(int64_t(*x1) - ox), std::llabs(int64_t(*y1) - oy)) & 0x7FFFFFFF);
  }
  // The end is moved towards the start as already clipped.
  if (outside(*x2, *y2) && !clip_start(g, x2, y2, *x1, *y1)) return false;
  return true;
}

// The walk of a clipped line: |major| + 1 pixels, the minor coordinate in single
// precision rounded half away from zero; the pattern's lowest bit after each rotation.
static void walk(ImageSurface *image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t pattern) {
  int32_t dx = x2 - x1, dy = y2 - y1;
  bool x_major = std::abs(dx) > std::abs(dy);
  int32_t major = x_major ? dx : dy, minor_d = x_major ? dy : dx;
  int32_t steps = std::abs(major), dir = major < 0 ? -1 : 1;
  float minor = float(x_major ? y1 : x1);
  float increment = steps ? float(minor_d) / float(steps) : 0.0f;
  int32_t m = x_major ? x1 : y1;
  for (int32_t i = 0; i <= steps; i++, m += dir, minor += increment) {
    // Rotating before the test makes the first pixel read bit 31, then bit 30: with the style
    // doubled into both halves, its bit 15 comes first.
    pattern = pattern << 1 | pattern >> 31;
    if (!(pattern & 1)) continue;
    int32_t n = int32_t(std::round(minor));
    if (x_major) gfx_put_pixel(image, m, n, colour);
    else gfx_put_pixel(image, n, m, colour);
  }
}

static void styled_line(ImageSurface *image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t style) {
  int32_t moved;
  if (!gfx_clip_line(image, &x1, &y1, &x2, &y2, &moved)) return;
  // Example: a start moved by 20 gives k = 4, so the first pixel drawn reads the style's bit 11,
  // as pixel 20 of the unclipped line would; the doubling keeps a 16-pixel period under any
  // rotation.
  uint32_t pattern = (style & 0xFFFF) * 65537u;
  int32_t k = moved % 16;
  if (k) pattern = pattern << k | pattern >> (32 - k);
  walk(image, x1, y1, x2, y2, colour, pattern);
}

// Neither helper checks gfx_drawable or moves the cursor; gfx_put_pixel still skips a text
// dest_image.
void gfx_line_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t style) {
  styled_line(dest_image, x1, y1, x2, y2, colour, style);
}

void gfx_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  styled_line(dest_image, x1, y1, x2, y2, colour, 0xFFFF);
}

// The corners are put in order, a box wholly outside the viewport is dropped and the rest is cut
// to the viewport.
void gfx_box_fill(float x1, float y1, float x2, float y2, uint32_t colour) {
  ImageSurface *image = dest_image;
  const GraphicsState &g = image->gfx;
  int32_t ax, ay, bx, by;
  gfx_map_point(image, x1, y1, false, &ax, &ay);
  gfx_map_point(image, x2, y2, false, &bx, &by);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  if (bx < g.view_x1 || ax > g.view_x2 || by < g.view_y1 || ay > g.view_y2) return;
  gfx_fill_rect(image, std::max(ax, g.view_x1), std::max(ay, g.view_y1), std::min(bx, g.view_x2), std::min(by, g.view_y2), colour);
}

// Bits of passed: 1 start given, 4 start is STEP, 2 end is STEP, 8 colour given, 16 style given.
// Without a start the line begins at the graphics cursor.
void gfx_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind, int32_t style, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  GraphicsState &g = image->gfx;
  if (passed & 1) gfx_cursor_point(image, passed & 4, &x1, &y1);
  else x1 = g.gfx_x, y1 = g.gfx_y;
  // The cursor already sits at the start, so STEP on the end offsets it from the start; the cursor
  // then stays at the end.
  gfx_cursor_point(image, passed & 2, &x2, &y2);
  if (!(passed & 8)) colour = image->fore_colour;
  image->draw_colour = colour;
  uint32_t pattern = (passed & 16) ? uint32_t(style) & 0xFFFF : 0xFFFF;
  // BF fills with the colour alone; the style is not used.
  if (kind == LINE_FILLED_BOX) return gfx_box_fill(x1, y1, x2, y2, colour);
  int32_t ax, ay, bx, by;
  gfx_map_point(image, x1, y1, false, &ax, &ay);
  gfx_map_point(image, x2, y2, false, &bx, &by);
  if (kind == LINE_PLAIN) return styled_line(image, ax, ay, bx, by, colour, pattern);
  // Each side starts its own style; the corners are written twice.
  styled_line(image, ax, ay, bx, ay, colour, pattern);
  styled_line(image, bx, ay, bx, by, colour, pattern);
  styled_line(image, bx, by, ax, by, colour, pattern);
  styled_line(image, ax, by, ax, ay, colour, pattern);
}
