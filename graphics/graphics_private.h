// Graphics internals shared between the files of graphics/: error codes and the small
// checks every statement starts with.
#pragma once

#include "graphics/graphics.h"
#include "errors/errors.h"

constexpr int32_t GFX_ILLEGAL_FUNCTION = 5;
constexpr int32_t GFX_OVERFLOW = 6;
constexpr int32_t GFX_OUT_OF_MEMORY = 7;

// dest_image when it can be drawn on; null (error 5 raised, or an error already
// pending) otherwise.
ImageSurface *gfx_drawable();

// The logical point of a statement: STEP adds the graphics cursor; the cursor moves there.
inline void gfx_cursor_point(ImageSurface *image, bool step, float *x, float *y) {
  if (step) {
    *x += image->gfx.gfx_x;
    *y += image->gfx.gfx_y;
  }
  image->gfx.gfx_x = *x;
  image->gfx.gfx_y = *y;
}

inline bool gfx_in_view(const ImageSurface *image, int32_t x, int32_t y) {
  const GraphicsState &g = image->gfx;
  return x >= g.view_x1 && x <= g.view_x2 && y >= g.view_y1 && y <= g.view_y2;
}

// Palette images keep colour & colour_mask; 32-bit images the whole value.
inline uint32_t gfx_masked(const ImageSurface *image, uint32_t colour) {
  return image->bytes_per_pixel == 4 ? colour : colour & image->colour_mask;
}
