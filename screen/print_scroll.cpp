// Line feeds with scrolling of the text window, and the row and rectangle fills
// that scrolling and CLS share.
#include "screen/print_private.h"
#include "errors/errors.h"
#include "graphics/graphics.h"

#include <cstring>

int32_t scr_font_pixel_height(const ImageSurface *image) {
  // An out-of-range handle or a zero height counts as 1, so callers can divide by the result.
  int32_t h = (image->font >= 0 && image->font <= font_max_handle) ? font_heights[image->font] : 0;
  return h > 0 ? h : 1;
}

int32_t scr_font_pixel_width(const ImageSurface *image) {
  // A proportional font has width 0 and counts as 1 pixel.
  int32_t w = (image->font >= 0 && image->font <= font_max_handle) ? font_widths[image->font] : 0;
  return w > 0 ? w : 1;
}

void scr_clear_cell_rows(ImageSurface *image, int32_t first, int32_t last, uint8_t attribute) {
  // Rows are clamped to 1..height; when first > last nothing is written. Each cell is a space (32)
  // and the attribute.
  if (first < 1) first = 1;
  if (last > image->height) last = image->height;
  uint8_t *cell = image->pixels + size_t(first - 1) * image->width * 2;
  for (int32_t row = first; row <= last; row++)
    for (int32_t col = 0; col < image->width; col++, cell += 2) cell[0] = 32, cell[1] = attribute;
}

void scr_fill_pixels(ImageSurface *image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  uint8_t blend_off = image->blend_off;
  // The old setting is restored after the fill.
  image->blend_off = 1;  // CLS and scrolling replace pixels, even on a blending image
  gfx_fill_rect(image, x1, y1, x2, y2, colour);
  image->blend_off = blend_off;
}

void scr_fill_text_rows(ImageSurface *image, int32_t first, int32_t last, uint32_t colour) {
  int32_t fh = scr_font_pixel_height(image);
  // Row r covers pixels (r - 1) * fh through r * fh - 1; with fh 16, rows 2..3 are y 16..47.
  scr_fill_pixels(image, 0, (first - 1) * fh, image->width - 1, last * fh - 1, colour);
}

// The window as far as it lies on the page: a font change can leave it longer.
static void window_rows(const ImageSurface *image, int32_t *top, int32_t *bottom) {
  int32_t rows = scr_text_rows(image);
  *top = image->text_top < 1 ? 1 : image->text_top;
  *bottom = image->text_bottom > rows ? rows : image->text_bottom;
}

static void scroll_cells(ImageSurface *image, int32_t top, int32_t bottom) {
  size_t row_bytes = size_t(image->width) * 2;
  uint8_t *first = image->pixels + size_t(top - 1) * row_bytes;
  // memmove because source and destination overlap. With top 1 and bottom 25, rows 2..25 move up
  // one and row 25 is then cleared.
  if (bottom > top) memmove(first, first + row_bytes, size_t(bottom - top) * row_bytes);
  scr_clear_cell_rows(image, bottom, bottom, scr_print_attribute(image));
}

static void scroll_pixels(ImageSurface *image, int32_t top, int32_t bottom) {
  // One text row is the font's pixel height times the bytes of one pixel line.
  size_t text_row_bytes = size_t(scr_font_pixel_height(image)) * image->width * image->bytes_per_pixel;
  uint8_t *first = image->pixels + size_t(top - 1) * text_row_bytes;
  if (bottom > top) memmove(first, first + text_row_bytes, size_t(bottom - top) * text_row_bytes);
  // The freed bottom row is filled with the background colour.
  scr_fill_text_rows(image, bottom, bottom, image->back_colour);
}

void scr_newline() {
  if (err_pending()) return;
  ImageSurface *image = dest_image;
  if (image->is_console) return scr_console_write(nullptr, 0, true);
  image->cursor_row++;
  image->cursor_col = 1;
  // Within the window the cursor just moves down; only passing its bottom scrolls.
  if (image->cursor_row <= image->text_bottom) return;
  if (lprint_active.load(relaxed)) {
    // A full printer page goes to the printer instead of scrolling.
    if (lprint_page_out) lprint_page_out();
    // Colour 15 is given (passed bit 1) and the kind is left to its default.
    scr_cls(0, 15, 2);
    return;
  }
  int32_t top, bottom;
  window_rows(image, &top, &bottom);
  // top > bottom when the window lies wholly off the page; then nothing scrolls.
  if (top <= bottom) {
    if (image->is_text) scroll_cells(image, top, bottom);
    else scroll_pixels(image, top, bottom);
  }
  // The cursor stays on the bottom row, and never above row 1.
  image->cursor_row = int16_t(bottom < 1 ? 1 : bottom);
}
