// Helpers of the graphics tests: a fresh screen mode, pixel reads and the error taken.
#pragma once

#include "errors/errors.h"
#include "fixture.h"
#include "graphics/graphics.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cstring>

inline uint32_t take_error() {
  uint32_t code = pending_error.load();
  pending_error.store(0);
  return code;
}

// The runtime's tables and a fresh screen in `mode` (through text mode, since SCREEN
// with the current mode changes nothing); the page that is drawn on.
inline ImageSurface *screen_in_mode(int32_t mode) {
  rt_test_init();
  scr_screen(0, 0, 0, 0, 0, 1);
  scr_screen(mode, 0, 0, 0, 0, 1);
  return dest_image;
}

inline uint32_t pixel(int32_t x, int32_t y) { return gfx_read_pixel(dest_image, x, y); }

inline int32_t count_pixels(const ImageSurface *image, uint32_t colour) {
  int32_t n = 0;
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++) n += gfx_read_pixel(image, x, y) == colour;
  return n;
}

// A new 32-bit image filled with `colour`, made the destination and the source.
inline ImageSurface *argb_image(int32_t w, int32_t h, uint32_t colour) {
  int32_t handle = scr_new_image(w, h, 32, true);
  scr_set_dest(handle);
  scr_set_source(handle);
  uint32_t *p = reinterpret_cast<uint32_t *>(dest_image->pixels);
  for (int32_t i = 0; i < w * h; i++) p[i] = colour;
  return dest_image;
}

inline RtString *text(const char *s) { return rtstr_from_bytes(s, int32_t(strlen(s))); }
