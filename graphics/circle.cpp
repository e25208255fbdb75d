// CIRCLE: circles, ellipses, arcs and pie slices, advanced by rotation with four
// symmetric points per step.
#include "graphics/graphics_private.h"

#include <cmath>

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// Gives the aspect used when none is passed, chosen by screen mode; every other mode uses 1.
double gfx_default_aspect(const ImageSurface *image) {
  switch (image->mode) {
    case 1: case 7: case 13: return 5.0 / 6.0;
    case 2: case 8: return 5.0 / 12.0;
    case 9: case 10: return 35.0 / 48.0;
    default: return 1.0;
  }
}

// An angle range. When wraps is set, start and end have been swapped and the arc covers the angles
// outside them: start 5, end 1 is kept as {1, 5, wraps}, which contains 0.5 and 5.5.
struct Arc {
  double start, end;
  bool wraps;
  bool contains(double a) const { return wraps ? (a <= start || a >= end) : (a >= start && a <= end); }
};

// Holds the centre pixel, the colour, the arc, and the current angles of the four mirrored points.
struct Walk {
  ImageSurface *image;
  int32_t px, py;
  uint32_t colour;
  Arc arc;
  double a1, a2, a3, a4;
};

static void plot(const Walk &w, int32_t ox, int32_t oy) {
  if (w.arc.contains(w.a1)) gfx_put_pixel_clipped(w.image, w.px + ox, w.py + oy, w.colour);
  if (w.arc.contains(w.a2)) gfx_put_pixel_clipped(w.image, w.px - ox, w.py + oy, w.colour);
  if (w.arc.contains(w.a3)) gfx_put_pixel_clipped(w.image, w.px - ox, w.py - oy, w.colour);
  if (w.arc.contains(w.a4)) gfx_put_pixel_clipped(w.image, w.px + ox, w.py - oy, w.colour);
}

// Clamping before the cast keeps huge or infinite values inside int32.
static int32_t trunc_clamped(double v) { return int32_t(std::trunc(std::fmax(std::fmin(v, 1e9), -1e9))); }

static void radius_line(const Walk &w, double angle, double rx, double ry) {
  gfx_clipped_line(w.px, w.py, w.px + trunc_clamped(std::cos(angle) * rx + 0.5), w.py - trunc_clamped(std::sin(angle) * ry - 0.5),
                   w.colour);
}

// passed flags the arguments given: 1 makes the centre relative to the last point, 2 means a
// colour, 4 a start, 8 an end and 16 an aspect.
void gfx_circle(double x, double y, double radius, uint32_t colour, double start, double end, double aspect, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  if (!(passed & 4)) start = 0;
  if (!(passed & 8)) end = TWO_PI;
  // A negative start or end asks for a radius line at that angle; the angle itself is its absolute
  // value.
  bool start_line = start < 0, end_line = end < 0;
  start = std::fabs(start), end = std::fabs(end);
  // Written as !(… <= TWO_PI) so that a NaN start or end is also rejected.
  if (!(start <= TWO_PI) || !(end <= TWO_PI) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  Walk w{};
  w.arc = {start, end, false};
  if (start > end) {
    w.arc = {end, start, true};
    // The line flags swap with the angles, so each still belongs to the angle it came with.
    std::swap(start_line, end_line);
  }
  GraphicsState &g = image->gfx;
  if (passed & 1) x += g.gfx_x, y += g.gfx_y;
  g.gfx_x = float(x), g.gfx_y = float(y);
  double cx, cy, fx, fy;
  gfx_map_exact(image, x, y, &cx, &cy);
  gfx_map_exact(image, x + radius, y, &fx, &fy);
  double rx0 = std::fabs(fx - cx);
  if (!(rx0 < 1e7) || std::fabs(cx) > 1e9 || std::fabs(cy) > 1e9) return;  // nothing of it can be on an image
  w.image = image;
  w.px = int32_t(std::round(cx)), w.py = int32_t(std::round(cy));
  double rx = rx0, ry = rx0;
  if (!(passed & 16)) aspect = gfx_default_aspect(image);
  // An aspect below 1 shrinks the vertical radius and one above 1 shrinks the horizontal one.
  // Between -1 and 0 the vertical radius is (aspect + 1) times the radius, so -0.25 gives 0.75 of
  // it; an aspect of -1 or less leaves the circle round.
  if (aspect >= 0) {
    if (aspect < 1) ry = aspect * rx0;
    else if (aspect > 1) rx = rx0 / aspect;
  } else if (aspect > -1) {
    ry = (aspect + 1) * rx0;
  }
  if (g.view_x1 > cx + rx + 0.5 || g.view_y1 > cy + ry + 0.5 || cx - rx - 0.5 > g.view_x2 || cy - ry - 0.5 > g.view_y2) return;
  if (!(passed & 2)) colour = image->fore_colour;
  image->draw_colour = colour;
  w.colour = colour;
  // There are n steps per quarter, about a quarter's length in pixels. A radius of 10 gives
  // trunc(15.71 + 0.5) = 16 steps of 90/16 degrees.
  int32_t n = int32_t(std::trunc(TWO_PI * rx0 / 4 + 0.5));
  double r = (PI / 2) / n, s0 = std::sin(r), c0 = std::cos(r);
  if (start_line) radius_line(w, w.arc.start, rx, ry);
  double u = 1, v = 0;
  w.a1 = 0, w.a2 = PI, w.a3 = PI, w.a4 = TWO_PI;
  int32_t pend_x = 0, pend_y = 0, last_x = 0, last_y = 0;
  for (int32_t k = 0;; k++) {
    int32_t ox = int32_t(std::trunc(u * rx + 0.5)), oy = int32_t(std::trunc(v * ry - 0.5));
    if (k == 0) {
      pend_x = ox, pend_y = oy;
      plot(w, pend_x, pend_y);
      last_x = pend_x, last_y = pend_y;
    } else if (!(std::abs(ox - last_x) <= 1 && std::abs(oy - last_y) <= 1)) {
      plot(w, pend_x, pend_y);
      last_x = pend_x, last_y = pend_y;
    }
    pend_x = ox, pend_y = oy;
    if (k + 1 == n + 1) {
      plot(w, pend_x, pend_y);
      break;
    }
    // This rotates (u, v) by r. v goes negative, so the point moves up the screen from angle 0
    // towards 90 degrees while its three mirror angles follow.
    double nu = u * c0 + v * s0, nv = v * c0 - u * s0;
    u = nu, v = nv;
    w.a1 += r, w.a2 -= r, w.a3 += r, w.a4 -= r;
  }
  if (end_line) radius_line(w, w.arc.end, rx, ry);
}
