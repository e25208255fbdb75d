// DRAW: the turtle-graphics command language with turns, scaling, colours, PAINT and
// substrings executed from the data segment.
#include "graphics/graphics_private.h"
#include "strings/strings.h"

#include <cmath>

// Maximum depth of nested X substrings, and so the size of the saved-frame stack.
constexpr int32_t DRAW_NESTING = 8192;
constexpr double DEGREE = 0.0174532925199433;

struct DrawFrame {
  const uint8_t *text;
  int32_t length, at;
};

struct Vec {
  double x, y;
};

// px and py hold the position in the pixel terms of gfx_map_exact, origin included. q is 1/aspect.
// blank and no_update are one-shot flags set by B and N.
struct Turtle {
  ImageSurface *image;
  double aspect, q, scale;
  // right and the diagonals carry the aspect in their x component, so horizontal steps are
  // stretched by it.
  Vec up, right, up_right, down_right;  // after the rotation
  double px, py;
  uint32_t colour;
  bool blank, no_update;
};

// Because y points down, this turns vectors anticlockwise on screen: rotating {0,-1} by 90 gives
// {-1,0}, so up becomes left.
static Vec rotated(Vec v, double degrees) {
  double c = std::cos(degrees * DEGREE), s = std::sin(degrees * DEGREE);
  return {v.x * c + v.y * s, v.y * c - v.x * s};
}

// The angle is stored on the image so the next DRAW starts with it.
static void set_angle(Turtle *t, double degrees) {
  t->image->gfx.draw_angle = degrees;
  double a = t->aspect;
  t->up = rotated({0, -1}, degrees);
  t->right = rotated({a, 0}, degrees);
  t->up_right = rotated({a, -1}, degrees);
  t->down_right = rotated({a, 1}, degrees);
}

// The clamp comes before the int32 conversion, and a NaN becomes 1e9 through fmin.
static int32_t pixel_of(double v) { return int32_t(std::nearbyint(std::fmax(std::fmin(v, 1e9), -1e9))); }

static void move_to(Turtle *t, double x, double y) {
  // B suppresses the stroke and N suppresses the position update; both flags are cleared after
  // every move.
  if (!t->blank) gfx_clipped_line(pixel_of(t->px), pixel_of(t->py), pixel_of(x), pixel_of(y), t->colour);
  if (!t->no_update) t->px = x, t->py = y;
  t->blank = t->no_update = false;
}

// The value must be a finite integer that fits the int64 cast used by C and P.
static bool whole(double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e18; }

// A single static stack is reused by every call; run keeps its depth local.
static DrawFrame frames[DRAW_NESTING];

// Runs the commands; false when an error was raised.
static bool run(Turtle *t, DrawFrame top) {
  int32_t depth = 0;
  DrawFrame f = top;
  bool missing = false;
  // The lambda fails on an invalid number, on an incomplete one (a sign or point with no digits),
  // and on a missing one unless may_be_missing is set.
  auto number = [&f, &missing](bool may_be_missing, double *value) {
    DrawNumber n = gfx_draw_number(f.text, f.length, &f.at);
    *value = n.value;
    missing = n.missing;
    return !n.invalid && !n.incomplete && (may_be_missing || !n.missing);
  };
  while (true) {
    // Reaching the end of a substring resumes the frame that called it.
    if (f.at >= f.length) {
      if (depth == 0) return true;
      f = frames[--depth];
      continue;
    }
    uint8_t c = f.text[f.at++];
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
    if (c == ' ' || c == '\t' || c == ';') continue;
    double n = 0;
    Vec d{0, 0};
    switch (c) {
      case 'U': d = t->up; break;
      case 'D': d = {-t->up.x, -t->up.y}; break;
      case 'R': d = t->right; break;
      case 'L': d = {-t->right.x, -t->right.y}; break;
      case 'E': d = t->up_right; break;
      case 'F': d = t->down_right; break;
      case 'G': d = {-t->up_right.x, -t->up_right.y}; break;
      case 'H': d = {-t->down_right.x, -t->down_right.y}; break;
      default: break;
    }
    if (d.x != 0 || d.y != 0) {
      if (!number(true, &n)) break;
      if (missing) n = 1;
      // The x step is multiplied by q to cancel the aspect in right: at angle 0 with scale 1, R10
      // moves exactly 10 pixels.
      move_to(t, t->px + d.x * n * t->q * t->scale, t->py + d.y * n * t->scale);
      continue;
    }
    if (c == 'M') {
      while (f.at < f.length && (f.text[f.at] == ' ' || f.text[f.at] == '\t')) f.at++;
      // A sign before x marks a relative move; the sign of y is read as part of y.
      bool relative = f.at < f.length && (f.text[f.at] == '+' || f.text[f.at] == '-');
      double x, y;
      if (!number(false, &x)) break;
      if (f.at >= f.length || f.text[f.at] != ',') break;
      f.at++;
      if (!number(false, &y)) break;
      if (relative)
        move_to(t, t->px + (x * t->q * t->right.x - y * t->q * t->up.x) * t->scale,
                t->py + (x * t->right.y - y * t->up.y) * t->scale);
      else
        move_to(t, x, y);
      continue;
    }
    if (c == 'B') {
      t->blank = true;
      continue;
    }
    if (c == 'N') {
      t->no_update = true;
      continue;
    }
    if (c == 'C') {
      // C accepts only a whole number.
      if (!number(false, &n) || !whole(n)) break;
      t->colour = uint32_t(int64_t(n));
      t->image->draw_colour = t->colour;
      continue;
    }
    if (c == 'S') {
      // S n sets the scale to n/4, so S4 is unit steps; negative, NaN and infinite values break
      // out.
      if (!number(false, &n) || !(n >= 0) || !std::isfinite(n)) break;
      t->scale = n / 4;
      t->image->gfx.draw_scale = n / 4;
      continue;
    }
    if (c == 'A' || c == 'T') {
      if (c == 'T') {
        while (f.at < f.length && (f.text[f.at] == ' ' || f.text[f.at] == '\t')) f.at++;
        // T has to be followed by A; OR-ing with 32 lowercases the letter.
        if (f.at >= f.length || (f.text[f.at] | 32) != 'a') break;
        f.at++;
        if (!number(false, &n) || !std::isfinite(n)) break;
        set_angle(t, n);
      } else {
        // A accepts only the quarter turns 0 to 3.
        if (!number(false, &n) || !(n == 0 || n == 1 || n == 2 || n == 3)) break;
        set_angle(t, n * 90);
      }
      continue;
    }
    if (c == 'P') {
      double fill, border;
      if (!number(false, &fill) || !whole(fill)) break;
      if (f.at >= f.length || f.text[f.at] != ',') break;
      f.at++;
      if (!number(false, &border) || !whole(border)) break;
      float lx, ly;
      // PAINT takes logical coordinates, so the pixel position is converted back first.
      gfx_unmap(t->image, t->px, t->py, &lx, &ly);
      // The value 6 tells gfx_paint that both the fill and the border are given.
      gfx_paint(lx, ly, uint32_t(int64_t(fill)), uint32_t(int64_t(border)), 6);
      if (err_pending()) return false;
      t->colour = uint32_t(int64_t(fill));
      continue;
    }
    if (c == 'X') {
      // X is followed by the byte 3 and a 16-bit little-endian offset of a string descriptor in
      // the data segment.
      if (f.at + 3 > f.length || f.text[f.at] != 3) break;
      int32_t offset = f.text[f.at + 1] | f.text[f.at + 2] << 8;
      f.at += 3;
      if (depth >= DRAW_NESTING) {
        err_raise(GFX_OVERFLOW);
        return false;
      }
      const uint8_t *descriptor = conventional_memory + DATA_SEGMENT_START + offset;
      // The descriptor holds the length, then the text's offset, each as 16-bit little-endian.
      int32_t length = descriptor[0] | descriptor[1] << 8, text = descriptor[2] | descriptor[3] << 8;
      if (DATA_SEGMENT_START + text + length > CONVENTIONAL_MEMORY_SIZE) break;
      // The current frame is saved so that parsing resumes after the X command.
      frames[depth++] = f;
      f = {conventional_memory + DATA_SEGMENT_START + text, length, 0};
      continue;
    }
    break;  // an unknown command or a malformed one
  }
  // Every break out of the loop reports a malformed or unknown command.
  err_raise(GFX_ILLEGAL_FUNCTION);
  return false;
}

void gfx_draw(RtString *commands) {
  ImageSurface *image = gfx_drawable();
  if (image) {
    Turtle t{};
    t.image = image;
    t.aspect = gfx_default_aspect(image);
    t.q = 1 / t.aspect;
    t.scale = image->gfx.draw_scale;
    set_angle(&t, image->gfx.draw_angle);
    gfx_map_exact(image, image->gfx.gfx_x, image->gfx.gfx_y, &t.px, &t.py);
    t.colour = image->draw_colour;
    // The cursor is written back only when every command succeeded.
    if (run(&t, {commands->bytes, commands->length, 0})) gfx_unmap(image, t.px, t.py, &image->gfx.gfx_x, &image->gfx.gfx_y);
  }
  // A temporary text is freed even when there is no image to draw on.
  if (commands->is_temporary) rtstr_free(commands);
}
