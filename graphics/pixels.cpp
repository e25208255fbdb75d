// The pixel writes, reads and rectangle fills that every drawing shares: PRINT's
// glyphs, CLS and scrolling as much as the graphics statements.
#include "graphics/graphics_private.h"

#include <cstring>

// Writes only inside the image and never to a text surface; palette images store the masked byte,
// 32-bit images store the colour or blend it over the old pixel unless blend_off is set.
void gfx_put_pixel(ImageSurface *image, int32_t x, int32_t y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height || image->is_text) return;
  size_t at = size_t(y) * image->width + size_t(x);
  if (image->bytes_per_pixel == 1) {
    image->pixels[at] = uint8_t(colour & image->colour_mask);
    return;
  }
  uint32_t *p = reinterpret_cast<uint32_t *>(image->pixels) + at;
  *p = image->blend_off ? colour : gfx_blend_pixel(colour, *p);
}

// Holds the write to the viewport as well as to the image.
void gfx_put_pixel_clipped(ImageSurface *image, int32_t x, int32_t y, uint32_t colour) {
  if (gfx_in_view(image, x, y)) gfx_put_pixel(image, x, y, colour);
}

// Outside the image or on a text surface the result is 0.
uint32_t gfx_read_pixel(const ImageSurface *image, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= image->width || y >= image->height || image->is_text) return 0;
  size_t at = size_t(y) * image->width + size_t(x);
  if (image->bytes_per_pixel == 4) return reinterpret_cast<const uint32_t *>(image->pixels)[at];
  return image->pixels[at] & image->colour_mask;
}

// Clips to the image only; callers cut to the viewport first. Corners still inverted after
// clipping draw nothing.
void gfx_fill_rect(ImageSurface *image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (image->is_text) return;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 >= image->width) x2 = image->width - 1;
  if (y2 >= image->height) y2 = image->height - 1;
  if (x1 > x2 || y1 > y2) return;
  size_t count = size_t(x2 - x1 + 1), width = image->width;
  if (image->bytes_per_pixel == 1) {
    for (int32_t y = y1; y <= y2; y++) memset(image->pixels + y * width + size_t(x1), uint8_t(colour & image->colour_mask), count);
    return;
  }
  uint32_t *base = reinterpret_cast<uint32_t *>(image->pixels);
  uint32_t alpha = colour >> 24;
  // Blending a fully transparent colour would change nothing.
  if (alpha == 0 && !image->blend_off) return;
  if (image->blend_off || alpha == 255) {
    // Opaque or unblended fills write the first row once and copy it to each later row.
    uint32_t *first = base + y1 * width + size_t(x1);
    for (size_t i = 0; i < count; i++) first[i] = colour;
    for (int32_t y = y1 + 1; y <= y2; y++) memcpy(base + y * width + size_t(x1), first, count * 4);
    return;
  }
  for (int32_t y = y1; y <= y2; y++) {
    uint32_t *p = base + y * width + size_t(x1);
    for (size_t i = 0; i < count; i++) p[i] = gfx_blend_pixel(colour, p[i]);
  }
}

// A pending error makes it return null without raising another, so the statement does nothing.
ImageSurface *gfx_drawable() {
  if (err_pending()) return nullptr;
  if (dest_image->is_text) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return nullptr;
  }
  return dest_image;
}
