// Colour functions: palette entries, colour composition and components,
// transparency, alpha and the blending rule of 32-bit pixel writes.
#include "screen/screen_private.h"
#include "errors/errors.h"

#include <cmath>
#include <cstring>

// Reads and writes palette entries, composes colours, splits them into components, and manages
// transparency and blending for images. Each public call picks its image with scr_image_arg. When
// the image bit of `passed` is clear it uses the destination image (or the source image),
// otherwise it resolves the handle. A null answer means an error is already pending, so the call
// returns 0 or does nothing. 32-bit images hold colours as 0xAARRGGBB, while every other image
// holds palette indexes, so composition searches the palette and component reads look it up.
// gfx_blend_pixel mixes a source pixel into a destination pixel for 32-bit writes.
static void illegal() { err_raise(ERR_ILLEGAL_FUNCTION); }
static bool is_argb(const ImageSurface *image) { return image->bits_per_pixel == 32; }

// In the default rounding mode, halves round to even: 2.5 gives 2 and 3.5 gives 4.
int64_t scr_nearest(double v) { return int64_t(std::nearbyint(v)); }

// Palette entries hold only RGB, so the alpha byte is forced to 255: an entry of 0x00AA0000 reads
// as 0xFFAA0000. 32-bit images have no palette and raise Illegal function call.
uint32_t gfx_palette_colour(int32_t index, int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target) return 0;
  if (!target->palette || index < 0 || index > 255) {
    illegal();
    return 0;
  }
  return target->palette[index] | 0xFF000000u;
}

// The colour is stored with whatever alpha byte it carries; reads through gfx_palette_colour force
// it to 255 anyway.
void gfx_set_palette_colour(int32_t index, uint32_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target) return;
  if (!target->palette || index < 0 || index > 255) return illegal();
  target->palette[index] = colour;
}

// The source falls back to source_image (bit 1) and the target to dest_image (bit 2). Screen pages
// can share page 0's palette pointer, and the copy is skipped when both name the same array.
void gfx_copy_palette(int32_t from, int32_t to, int32_t passed) {
  ImageSurface *a = scr_image_arg(from, passed & 1, source_image);
  ImageSurface *b = scr_image_arg(to, passed & 2, dest_image);
  if (!a || !b) return;
  if (!a->palette || !b->palette) return illegal();
  if (a->palette != b->palette) memcpy(b->palette, a->palette, 256 * sizeof(uint32_t));
}

static int32_t clamp_byte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Uses the sum of absolute R, G and B differences. It searches entries 0 to 15 on text images and
// 0 to colour_mask (at most 255) otherwise, so a 4-bit image searches 0..15. The first exact match
// wins at once, and ties keep the lowest index. 1000 exceeds the largest distance (765), so entry
// 0 is always a candidate. The image must have a palette.
uint32_t gfx_nearest_colour(const ImageSurface *image, int32_t r, int32_t g, int32_t b) {
  int32_t last = image->is_text ? 15 : int32_t(image->colour_mask > 255 ? 255 : image->colour_mask);
  int32_t best = 0, best_distance = 1000;
  for (int32_t i = 0; i <= last; i++) {
    uint32_t e = image->palette[i];
    int32_t distance = std::abs(r - int32_t(e >> 16 & 255)) + std::abs(g - int32_t(e >> 8 & 255)) +
                       std::abs(b - int32_t(e & 255));
    if (distance == 0) return uint32_t(i);
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return uint32_t(best);
}

uint32_t gfx_rgb(int32_t r, int32_t g, int32_t b, int32_t image, int32_t passed) {
  return gfx_rgba(r, g, b, 255, image, passed);
}

// Components are clamped first: RGBA(300, -5, 128, 255) gives 0xFFFF0080 on a 32-bit image. On a
// palette image, alpha matters only when it is 0 and a clear colour is set, which returns that
// index.
uint32_t gfx_rgba(int32_t r, int32_t g, int32_t b, int32_t a, int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target) return 0;
  r = clamp_byte(r), g = clamp_byte(g), b = clamp_byte(b), a = clamp_byte(a);
  if (is_argb(target)) return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
  if (a == 0 && target->clear_colour >= 0) return uint32_t(target->clear_colour);
  return gfx_nearest_colour(target, r, g, b);
}

// Palette images: the colour must name a palette entry.
static ImageSurface *component_image(uint32_t colour, int32_t image, int32_t passed) {
  // On a palette image the colour must be a valid index: 16 on a 4-bit image (mask 15) is illegal.
  // On 32-bit images any value passes.
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target || is_argb(target)) return target;
  if (colour > target->colour_mask || colour > 255) {
    illegal();
    return nullptr;
  }
  return target;
}

static uint32_t palette_rgb(const ImageSurface *image, uint32_t colour) { return image->palette[colour]; }

int32_t gfx_alpha_of(uint32_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = component_image(colour, image, passed);
  if (!target) return 0;
  if (is_argb(target)) return int32_t(colour >> 24);
  // A palette image has alpha 0 only for its clear colour. A clear_colour of -1 (none) can never
  // equal a colour of 0..255.
  return int64_t(colour) == target->clear_colour ? 0 : 255;
}

int32_t gfx_red_of(uint32_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = component_image(colour, image, passed);
  if (!target) return 0;
  return int32_t((is_argb(target) ? colour : palette_rgb(target, colour)) >> 16 & 255);
}

int32_t gfx_green_of(uint32_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = component_image(colour, image, passed);
  if (!target) return 0;
  return int32_t((is_argb(target) ? colour : palette_rgb(target, colour)) >> 8 & 255);
}

int32_t gfx_blue_of(uint32_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = component_image(colour, image, passed);
  if (!target) return 0;
  return int32_t((is_argb(target) ? colour : palette_rgb(target, colour)) & 255);
}

// Bit 1 of `passed` means a colour was given, bit 2 an image.
void gfx_set_clear_colour(int64_t colour, int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 2, dest_image);
  if (!target) return;
  bool none = !(passed & 1);
  if (target->is_text) {
    if (!none) illegal();
    return;
  }
  // On 32-bit images the clear colour is applied to the pixels at once: every pixel whose RGB
  // matches gets alpha 0, whatever its old alpha. No colour does nothing here.
  if (is_argb(target)) {
    if (none) return;
    uint32_t rgb = uint32_t(colour) & 0xFFFFFF;
    uint32_t *p = reinterpret_cast<uint32_t *>(target->pixels);
    size_t n = size_t(target->width) * target->height;
    for (size_t i = 0; i < n; i++)
      if ((p[i] & 0xFFFFFF) == rgb) p[i] = rgb;
    return;
  }
  // Palette images: an omitted colour removes the clear colour, 0..255 sets it, anything else is
  // illegal.
  if (none) target->clear_colour = -1;
  else if (colour >= 0 && colour < 256) target->clear_colour = int32_t(colour);
  else illegal();
}

// Returns -1 for text images and 0 for 32-bit ones. A palette image returns its clear colour,
// which is -1 when none is set.
int32_t gfx_clear_colour_of(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target) return 0;
  if (target->is_text) return -1;
  return is_argb(target) ? 0 : target->clear_colour;
}

// Checks all four bytes, alpha included, against the inclusive range of the matching bytes of a
// and b in either order. For example, 0xFF808080 lies between 0xFF000000 and 0xFFFFFFFF.
static bool bytes_between(uint32_t p, uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = p >> shift & 255, x = a >> shift & 255, y = b >> shift & 255;
    if (v < (x < y ? x : y) || v > (x < y ? y : x)) return false;
  }
  return true;
}

// Bit 1 is the first colour, bit 2 the second, bit 4 the image. With no colour every pixel
// changes. With one colour, or two equal ones, only pixels equal in all 32 bits change. Two
// different colours select the byte-wise range. RGB is kept and only alpha is replaced.
void gfx_set_alpha(int32_t alpha, uint32_t colour, uint32_t second, int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 4, dest_image);
  if (!target) return;
  if (!is_argb(target) || alpha < 0 || alpha > 255) return illegal();
  bool one = passed & 1, range = one && (passed & 2) && colour != second;
  uint32_t *p = reinterpret_cast<uint32_t *>(target->pixels);
  size_t n = size_t(target->width) * target->height;
  for (size_t i = 0; i < n; i++) {
    bool change = range ? bytes_between(p[i], colour, second) : one ? p[i] == colour : true;
    if (change) p[i] = (p[i] & 0xFFFFFF) | uint32_t(alpha) << 24;
  }
}

void gfx_blend_on(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (!target) return;
  if (!is_argb(target)) return illegal();
  target->blend_off = 0;
}

// Unlike gfx_blend_on, a palette image or bad handle is silently ignored here.
void gfx_blend_off(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  if (target && is_argb(target)) target->blend_off = 1;
}

// Gives -1 when blending is on, and 0 otherwise, including for palette images and errors.
int32_t gfx_blend_state(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  return (target && is_argb(target) && !target->blend_off) ? -1 : 0;
}

uint32_t scr_fore_colour_of(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  return target ? target->fore_colour : 0;
}

uint32_t scr_back_colour_of(int32_t image, int32_t passed) {
  ImageSurface *target = scr_image_arg(image, passed & 1, dest_image);
  return target ? target->back_colour : 0;
}

// Alpha 0 keeps the destination and 255 replaces it. The tables are built lazily, and if they
// cannot be built the source is returned unblended.
uint32_t gfx_blend_pixel(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  if (!blend_table) scr_blend_tables_build();
  if (!blend_table) return s;
  uint32_t d_alpha = d >> 24;
  if (a == 127 || a == 128) {
    // Near half alpha averages directly. Clearing each channel's low bit before adding keeps a
    // channel's carry from landing on the neighbouring channel's low bit, and the shift brings it
    // back.
    uint32_t rgb = ((d & 0xFEFEFE) + (s & 0xFEFEFE)) >> 1;
    return uint32_t(alpha_table[a * 256 + d_alpha]) << 24 | rgb;
  }
  // blend_table holds one 256 x 256 plane for each alpha value, indexed by source byte * 256 +
  // destination byte.
  const uint8_t *plane = blend_table + size_t(a) * 65536;
  uint32_t r = plane[(s >> 16 & 255) * 256 + (d >> 16 & 255)];
  uint32_t g = plane[(s >> 8 & 255) * 256 + (d >> 8 & 255)];
  uint32_t b = plane[(s & 255) * 256 + (d & 255)];
  return uint32_t(alpha_table[d_alpha * 256 + a]) << 24 | r << 16 | g << 8 | b;
}
