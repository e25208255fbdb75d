// The INPUT cursor on graphics pages: a font-sized block drawn by exclusive-or with the
// foreground colour; one pixel wide and blinking for loaded fonts and 32-bit images.
#include "core/core.h"
#include "input/input_private.h"
#include "graphics/graphics.h"
#include "screen/screen.h"

static void xor_block(ImageSurface *image, int32_t x0, int32_t y0, int32_t width, int32_t height) {
  uint8_t blend = image->blend_off;
  image->blend_off = 1;  // a blended write could not be undone by the second one
  for (int32_t y = y0; y < y0 + height; y++) {
    if (y < 0 || y >= image->height) continue;
    for (int32_t x = x0; x < x0 + width; x++) {
      if (x < 0 || x >= image->width) continue;
      size_t at = size_t(y) * image->width + size_t(x);
      uint32_t pixel = image->bytes_per_pixel == 4 ? reinterpret_cast<uint32_t *>(image->pixels)[at] : image->pixels[at];
      gfx_put_pixel(image, x, y, pixel ^ image->fore_colour);
    }
  }
  image->blend_off = blend;
}

void kbd_cursor_erase(InputCursor *cursor) {
  if (!cursor->drawn) return;
  xor_block(cursor->image, cursor->x, cursor->y, cursor->width, cursor->height);
  cursor->drawn = false;
}

void kbd_cursor_update(InputCursor *cursor, ImageSurface *image) {
  if (image->is_text) return;
  int32_t font = image->font;
  bool known = font >= 0 && font <= font_max_handle;
  int32_t font_width = known ? font_widths[font] : 8, font_height = known ? font_heights[font] : 16;
  bool thin = font >= FONT_FIRST_LOADED || image->mode == 32 || image->mode == 256;
  if (thin && (rt_clock_ms() & 512)) return kbd_cursor_erase(cursor);  // 512 ms off, 512 on
  // A proportional font keeps the cursor column as pixel x + 1.
  int32_t x = font_width ? (image->cursor_col - 1) * font_width : image->cursor_col - 1;
  int32_t y = (image->cursor_row - 1) * font_height;
  int32_t width = thin || font_width == 0 ? 1 : font_width;
  if (cursor->drawn && cursor->image == image && cursor->x == x && cursor->y == y) return;
  kbd_cursor_erase(cursor);
  *cursor = InputCursor{image, true, x, y, width, font_height};
  xor_block(image, x, y, width, font_height);
}
