// Graphics: coordinate mapping, points, lines and boxes, and copies between images.
#pragma once

#include "screen/screen.h"

#include <cstdint>

// Nearest-pixel copy of the rectangle (sx1, sy1)-(sx2, sy2) of `from` stretched over
// the rectangle (dx1, dy1)-(dx2, dy2) of the 32-bit image `to` (corners inclusive, a
// reversed pair mirrors). Palette pixels go through the source's palette and text
// cells are drawn in the page's font, opaque; only pixels inside `to` are written,
// so a caller can fill a large rectangle a band at a time.
void gfx_copy_scaled(const ImageSurface *from, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, ImageSurface *to,
                     int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
