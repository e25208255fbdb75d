// The stretched copy of a rectangle of any image onto a rectangle of a 32-bit image,
// nearest pixel. Printing sends every page and image through it.
#include "graphics/graphics.h"

#include <cstdlib>
#include <vector>

namespace {
// Where one destination pixel of the span takes its source pixel: the source pixel
// under its centre.
struct Axis {
  int32_t from_first, from_step, from_count;
  int32_t to_first, to_step, to_count;
  int32_t source(int32_t i) const {
    return from_first + from_step * int32_t((int64_t(2 * i + 1) * from_count) / (int64_t(2) * to_count));
  }
};
}  // namespace

static Axis axis(int32_t s1, int32_t s2, int32_t d1, int32_t d2) {
  return {s1, s2 >= s1 ? 1 : -1, abs(s2 - s1) + 1, d1, d2 >= d1 ? 1 : -1, abs(d2 - d1) + 1};
}

// The source's look in pixels: text cells are font-sized blocks of pixels.
static int32_t cell_width(const ImageSurface *image) {
  int32_t w = font_widths[image->font];
  return w > 0 ? w : 8;
}
static int32_t cell_height(const ImageSurface *image) {
  int32_t h = font_heights[image->font];
  return h > 0 ? h : 16;
}
static int32_t pixel_width(const ImageSurface *image) {
  return image->is_text ? image->width * cell_width(image) : image->width;
}
static int32_t pixel_height(const ImageSurface *image) {
  return image->is_text ? image->height * cell_height(image) : image->height;
}

// A text cell's pixel, as the display draws it without the cursor and with blinking
// characters shown.
static uint32_t text_pixel(const ImageSurface *image, int32_t x, int32_t y) {
  int32_t fw = cell_width(image), fh = cell_height(image);
  const uint8_t *cell = image->pixels + (size_t(y / fh) * image->width + size_t(x / fw)) * 2;
  uint32_t fore = image->palette[cell[1] & 15], back = image->palette[(cell[1] >> 4) & 7];
  const uint8_t *glyph = font_glyph(image->font, cell[0]);
  int32_t row = y % fh;
  bool ink = glyph && row < font_glyph_height(image->font) && glyph[row * 8 + (x % fw) * 8 / fw];
  return (ink ? fore : back) | 0xFF000000u;
}

static uint32_t source_pixel(const ImageSurface *image, int32_t x, int32_t y) {
  if (image->is_text) return text_pixel(image, x, y);
  size_t at = size_t(y) * image->width + size_t(x);
  if (image->bytes_per_pixel == 4) return reinterpret_cast<const uint32_t *>(image->pixels)[at];
  return image->palette[image->pixels[at]] | 0xFF000000u;
}

void gfx_copy_scaled(const ImageSurface *from, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, ImageSurface *to,
                     int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2) {
  if (!from || !to || to->bytes_per_pixel != 4 || !from->pixels || !to->pixels) return;
  Axis ax = axis(sx1, sx2, dx1, dx2), ay = axis(sy1, sy2, dy1, dy2);
  int32_t from_w = pixel_width(from), from_h = pixel_height(from);
  // Source columns of the span, worked out once for all rows (-1 outside the source).
  std::vector<int32_t> columns(size_t(ax.to_count));
  for (int32_t i = 0; i < ax.to_count; i++) {
    int32_t x = ax.source(i);
    columns[size_t(i)] = (x >= 0 && x < from_w) ? x : -1;
  }
  uint32_t *out = reinterpret_cast<uint32_t *>(to->pixels);
  for (int32_t j = 0; j < ay.to_count; j++) {
    int32_t dy = ay.to_first + ay.to_step * j;
    if (dy < 0 || dy >= to->height) continue;
    int32_t sy = ay.source(j);
    if (sy < 0 || sy >= from_h) continue;
    uint32_t *row = out + size_t(dy) * to->width;
    for (int32_t i = 0; i < ax.to_count; i++) {
      int32_t dx = ax.to_first + ax.to_step * i;
      if (dx < 0 || dx >= to->width || columns[size_t(i)] < 0) continue;
      uint32_t colour = source_pixel(from, columns[size_t(i)], sy);
      row[dx] = to->blend_off ? colour : gfx_blend_pixel(colour, row[dx]);
    }
  }
}
