// Stand-ins for the screen model under the graphics fuzz targets: pages with guard
// bytes around their pixels, the selections, and the blending rule without its tables.
#include "graphics_fuzz_support.h"

#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>

ImageSurface *dest_image, *source_image;

// Weighted average per channel: enough for the fuzzers, which look for stray writes.
uint32_t gfx_blend_pixel(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24, out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a)) / 255) << shift;
  return out;
}

constexpr size_t GUARD = 4096;
static uint8_t *block;
static size_t pixel_bytes;
static ImageSurface page;

ImageSurface *fuzz_graphics_page(int32_t mode) {
  fuzz_init_once();
  int32_t w = mode == 13 ? 320 : 640, h = mode == 13 ? 200 : 480;
  uint8_t bits = mode == 13 ? 8 : mode == 32 ? 32 : 4;
  size_t bytes = size_t(w) * h * (bits == 32 ? 4 : 1);
  if (!block) block = static_cast<uint8_t *>(malloc(640 * 480 * 4 + 2 * GUARD));
  memset(block, 0xA5, GUARD);
  memset(block + GUARD, 0, bytes);
  memset(block + GUARD + bytes, 0xA5, GUARD);
  pixel_bytes = bytes;
  page = ImageSurface{};
  page.is_valid = 1;
  page.width = uint16_t(w), page.height = uint16_t(h);
  page.bytes_per_pixel = bits == 32 ? 4 : 1;
  page.bits_per_pixel = bits;
  page.colour_mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  page.mode = uint16_t(mode);
  page.fore_colour = page.draw_colour = bits == 32 ? 0xFFFFFFFFu : 15;
  page.back_colour = 0;
  page.pixels = block + GUARD;
  page.clear_colour = -1;
  GraphicsState &g = page.gfx;
  g.view_x2 = w - 1, g.view_y2 = h - 1;
  g.gfx_x = float(w / 2), g.gfx_y = float(h / 2);
  g.scale_x = g.scale_y = 1;
  g.window_x2 = float(w - 1), g.window_y2 = float(h - 1);
  g.draw_scale = 1.0;
  dest_image = source_image = &page;
  return &page;
}

void fuzz_graphics_check_guards() {
  for (size_t i = 0; i < GUARD; i++)
    if (block[i] != 0xA5 || block[GUARD + pixel_bytes + i] != 0xA5) __builtin_trap();
}
