// The palette pass (one palette index per pixel, with mode 10's blinking colours)
// and the 32-bit pass.
#include "core/core.h"
#include "display/display_private.h"
#include "platform/clock.h"
#include "screen/screen.h"

#include <cstdlib>
#include <cstring>

uint8_t *pixel_copy = nullptr;
int32_t pixel_copy_size = 0;
uint32_t graphics_palette_copy[256];
// The frame this pass published last; pixel_copy describes only that one.
static int32_t own_newest_frame = 0;

// Mode 10 shows each colour as one of nine pseudo-colours whose grey level changes
// with a 512 ms phase; the pseudo-colours sit in entries 4..7.
static void rewrite_mode10_entries(ImageSurface *image) {
  int phase = (rt_clock_ms() & 512) ? 1 : 0;
  for (int i = 0; i < 4; i++) {
    uint32_t pseudo = image->palette[i + 4];
    if (pseudo <= 8) image->palette[i] = mode10_blink_table[phase * 9 + pseudo];
  }
}

// The first and last rows of palette indexes that differ from the copy; false when none.
static bool changed_rows(const uint8_t *pixels, int32_t width, int32_t height, int32_t *top, int32_t *bottom) {
  auto same = [&](int32_t y) {
    return memcmp(pixels + size_t(y) * size_t(width), pixel_copy + size_t(y) * size_t(width), size_t(width)) == 0;
  };
  int32_t t = 0, b = height - 1;
  while (t <= b && same(t)) t++;
  if (t > b) return false;
  while (same(b)) b--;
  *top = t;
  *bottom = b;
  return true;
}

static bool resize_pixel_copy(int32_t n) {
  uint8_t *fresh = static_cast<uint8_t *>(malloc(size_t(n)));
  if (!fresh) return false;
  free(pixel_copy);
  pixel_copy = fresh;
  pixel_copy_size = n;
  return true;
}

// Paints pixels [from, to) from the copy, not the image, so the frame is exactly what
// the next pass compares against even while the program keeps drawing.
static void paint_from_copy(uint32_t *out, int32_t from, int32_t to, int32_t k) {
  uint32_t colours[256];
  for (int i = 0; i < 256; i++) colours[i] = graphics_palette_copy[i & (k - 1)] | 0xFF000000u;
  const uint8_t *in = pixel_copy;
  for (int32_t i = from; i < to; i++) out[i] = colours[in[i]];
}

int32_t disp_palette_pass(ImageSurface *image) {
  int32_t width, height;
  if (!image->pixels || !image->palette || !disp_frame_size(image, &width, &height)) return 0;
  if (image->mode == 10) rewrite_mode10_entries(image);
  int32_t n = width * height;
  int bits = image->bits_per_pixel < 1 ? 1 : image->bits_per_pixel > 8 ? 8 : image->bits_per_pixel;
  int32_t k = 1 << bits;
  // Read once: the program may change the palette while we paint.
  uint32_t palette[256];
  memcpy(palette, image->palette, size_t(k) * 4);
  // Against our own newest frame, with the same palette, only changed rows matter.
  bool based = n == pixel_copy_size && pixel_copy && prev_frame_valid.load(relaxed) != 0 &&
               frame_last.load(relaxed) == own_newest_frame &&
               memcmp(palette, graphics_palette_copy, size_t(k) * 4) == 0;
  int32_t top = 0, bottom = height - 1;
  if (based && !changed_rows(image->pixels, width, height, &top, &bottom)) return 0;
  if ((n != pixel_copy_size || !pixel_copy) && !resize_pixel_copy(n)) return 0;
  int32_t slot = disp_take_slot(width, height);
  if (slot == 0) return 0;
  // Only the rows found changed: a row the program draws meanwhile must still differ
  // from the copy at the next pass, or it would never be painted.
  size_t first = size_t(top) * size_t(width), count = size_t(bottom - top + 1) * size_t(width);
  memcpy(pixel_copy + first, image->pixels + first, count);
  memcpy(graphics_palette_copy, palette, size_t(k) * 4);
  Frame &f = frame_ring[slot];
  if (based) {
    // The other rows are those of our newest frame: copying them, and only those its
    // buffer missed, is several times quicker than painting them (a clock ticking on a
    // 640 x 480 screen).
    const Frame &base = frame_ring[own_newest_frame];
    disp_start_from(slot, own_newest_frame, top, bottom);
    paint_from_copy(f.frame_pixels, top * width, (bottom + 1) * width, k);
    f.base_serial = base.serial;
    f.rows_top = top;
    f.rows_bottom = bottom;
  } else {
    paint_from_copy(f.frame_pixels, 0, n, k);
  }
  own_newest_frame = slot;
  disp_publish(slot, top, bottom);
  return slot;
}

int32_t disp_argb_pass(ImageSurface *image) {
  int32_t width, height;
  if (!image->pixels || !disp_frame_size(image, &width, &height)) return 0;
  int32_t slot = disp_take_slot(width, height);
  if (slot == 0) return 0;
  memcpy(frame_ring[slot].frame_pixels, image->pixels, size_t(width) * height * 4);
  disp_publish(slot, 0, height - 1);
  return slot;
}
