// Graphics GET and PUT: rectangles of pixels to and from a program's array in the
// packed form of each bits-per-pixel, with the five PUT actions and a transparent colour.
#include "graphics/graphics_private.h"

#include <algorithm>
#include <cstring>

// For w = 10: 1 bit needs 2 bytes, 2 bits need 3, 4 bits need four planes of 2 bytes (8), 8 bits
// need 10, and 32 bits need 40.
static int64_t row_bytes(int32_t bits, int64_t w) {
  switch (bits) {
    case 1: return (w + 7) / 8;
    case 2: return (w + 3) / 4;
    case 4: return 4 * ((w + 7) / 8);
    case 8: return w;
    default: return 4 * w;
  }
}

// The 4 extra bytes are the header holding the width field and the height.
int64_t gfx_get_size(int32_t bits_per_pixel, int64_t w, int64_t h) { return 4 + row_bytes(bits_per_pixel, w) * h; }

// Example: w = 10 at 8 bits is stored as 80, and at 2 bits as 20.
static int64_t width_field(int32_t bits, int64_t w) { return bits == 2 ? 2 * w : bits == 8 ? 8 * w : w; }

// Pixel i of a packed row.
static uint32_t unpack(const uint8_t *row, int32_t bits, int64_t w, int64_t i) {
  switch (bits) {
    // Pixels fill each byte from the most significant bit down.
    case 1: return row[i / 8] >> (7 - i % 8) & 1;
    case 2: return row[i / 4] >> (6 - 2 * (i % 4)) & 3;
    case 4: {
      int64_t b = (w + 7) / 8;
      uint32_t v = 0;
      // At 4 bits, a row is four planes of b bytes each, and plane k holds bit k of every pixel.
      for (int32_t plane = 0; plane < 4; plane++) v |= uint32_t(row[plane * b + i / 8] >> (7 - i % 8) & 1) << plane;
      return v;
    }
    case 8: return row[i];
    default: {
      uint32_t v;
      memcpy(&v, row + 4 * i, 4);
      return v;
    }
  }
}

// Stores pixel i of a packed row (the row starts zeroed).
static void pack(uint8_t *row, int32_t bits, int64_t w, int64_t i, uint32_t v) {
  switch (bits) {
    case 1: row[i / 8] |= uint8_t((v & 1) << (7 - i % 8)); break;
    case 2: row[i / 4] |= uint8_t((v & 3) << (6 - 2 * (i % 4))); break;
    case 4: {
      int64_t b = (w + 7) / 8;
      for (int32_t plane = 0; plane < 4; plane++) row[plane * b + i / 8] |= uint8_t((v >> plane & 1) << (7 - i % 8));
      break;
    }
    case 8: row[i] = uint8_t(v); break;
    default: memcpy(row + 4 * i, &v, 4); break;
  }
}

static bool packed_depth(const ImageSurface *image) {
  int32_t bits = image->bits_per_pixel;
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 32;
}

void gfx_get(float x1, float y1, float x2, float y2, uint8_t *array, int64_t bytes, uint32_t outside, int32_t passed) {
  if (err_pending()) return;
  ImageSurface *image = source_image;
  if (image->is_text || !packed_depth(image)) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  // Each corner may be STEP, taken relative to the graphics cursor.
  gfx_cursor_point(image, passed & 1, &x1, &y1);
  gfx_cursor_point(image, passed & 2, &x2, &y2);
  int32_t ax, ay, bx, by;
  gfx_map_point(image, x1, y1, false, &ax, &ay);
  gfx_map_point(image, x2, y2, false, &bx, &by);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  // Widths and sizes are computed in int64 so that extreme corners cannot overflow.
  int64_t w = int64_t(bx) - ax + 1, h = int64_t(by) - ay + 1;
  int32_t bits = image->bits_per_pixel;
  bool inside = ax >= 0 && ay >= 0 && bx < image->width && by < image->height;
  // The header keeps the width field and the height in 16 bits each.
  bool fits = width_field(bits, w) <= 65535 && h <= 65535;
  // A rectangle that leaves the image is accepted only when passed bit 2 is set.
  if ((!inside && !(passed & 4)) || !fits || bytes < gfx_get_size(bits, w, h)) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  uint16_t header[2] = {uint16_t(width_field(bits, w)), uint16_t(h)};
  memcpy(array, header, 4);
  // On palette images the outside colour is masked to the colour range, just as stored pixels are.
  uint32_t outside_value = bits == 32 ? outside : outside & image->colour_mask;
  int64_t stride = row_bytes(bits, w);
  uint8_t *row = array + 4;
  for (int64_t y = 0; y < h; y++, row += stride) {
    memset(row, 0, size_t(stride));
    for (int64_t x = 0; x < w; x++) {
      int64_t sx = ax + x, sy = ay + y;
      bool in = sx >= 0 && sy >= 0 && sx < image->width && sy < image->height;
      pack(row, bits, w, x, in ? gfx_read_pixel(image, int32_t(sx), int32_t(sy)) : outside_value);
    }
  }
}

// PRESET inverts within the mask: with mask 15, v = 3 gives 12. The default case is XOR, which
// serves actions 0 and 5.
static uint32_t act(int32_t action, uint32_t p, uint32_t v, uint32_t mask) {
  switch (action) {
    case PUT_PSET: return v;
    case PUT_PRESET: return ~v & mask;
    case PUT_AND: return p & v;
    case PUT_OR: return p | v;
    default: return p ^ v;
  }
}

void gfx_put(float x, float y, const uint8_t *array, int64_t bytes, int32_t action, uint32_t transparent, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  int32_t bits = image->bits_per_pixel;
  if (!packed_depth(image) || action < 0 || action > 5 || bytes < 4) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  if (passed & 1) gfx_cursor_point(image, true, &x, &y);
  int32_t px, py;
  gfx_map_point(image, x, y, false, &px, &py);
  uint16_t header[2];
  memcpy(header, array, 4);
  int64_t field = header[0], h = header[1];
  // The width field must be a multiple of its factor so that it divides back to a whole pixel
  // count.
  if ((bits == 2 && field % 2) || (bits == 8 && field % 8)) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  int64_t w = bits == 2 ? field / 2 : bits == 8 ? field / 8 : field;
  // Example: px = 310 with w = 20 on a 320-wide image is not inside, and passes only with bit 1
  // set.
  bool inside = px >= 0 && py >= 0 && px + w <= image->width && py + h <= image->height;
  if ((!inside && !(passed & 2)) || bytes < gfx_get_size(bits, w, h)) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  uint32_t mask = image->colour_mask;
  uint32_t clear = transparent & mask;
  bool keyed = passed & 4;
  int64_t stride = row_bytes(bits, w);
  const uint8_t *row = array + 4;
  // Only the part on the image is visited; the rest of the picture is skipped.
  int64_t x0 = std::max<int64_t>(0, -int64_t(px)), x1 = std::min<int64_t>(w, int64_t(image->width) - px);
  // Example: py = -3 with h = 10 visits rows j = 3..9 of the picture.
  int64_t y0 = std::max<int64_t>(0, -int64_t(py)), y1 = std::min<int64_t>(h, int64_t(image->height) - py);
  for (int64_t j = y0; j < y1; j++) {
    const uint8_t *r = row + j * stride;
    int64_t ty = py + j;
    for (int64_t i = x0; i < x1; i++) {
      uint32_t v = unpack(r, bits, w, i);
      // With a transparent colour, pixels equal to the masked key leave the image unchanged.
      if (keyed && v == clear) continue;
      int64_t tx = px + i;
      size_t at = size_t(ty) * image->width + size_t(tx);
      if (bits == 32) {
        uint32_t *p = reinterpret_cast<uint32_t *>(image->pixels) + at;
        *p = act(action, *p, v, mask);
      } else {
        // The palette pixel is masked before the action and the result is masked again, so bits
        // above the colour range stay clear.
        image->pixels[at] = uint8_t(act(action, image->pixels[at] & mask, v, mask) & mask);
      }
    }
  }
}
