// LOCATE with the cursor shape and the start-up screen's growth, VIEW PRINT,
// CSRLIN and POS.
#include "screen/print_private.h"
#include "errors/errors.h"
#include "strings/strings.h"

#include <cstring>

// Bits of LOCATE's passed argument, one for each argument given.
constexpr int32_t LOCATE_ROW = 1, LOCATE_COLUMN = 2, LOCATE_CURSOR = 4, LOCATE_START = 8, LOCATE_STOP = 16;
constexpr int32_t GROWN_ROWS = 50;
// 80 columns by 25 rows at 2 bytes per cell gives 4000 bytes.
constexpr int32_t STARTUP_PAGE_BYTES = 80 * 25 * 2;

// Returns false so that a bool function can end with `return illegal();`.
static bool illegal() {
  err_raise(ERR_ILLEGAL_FUNCTION);
  return false;
}

static bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

static void for_each_screen_page(void (*apply)(ImageSurface *, const ImageSurface *), const ImageSurface *from) {
  for (int32_t page = 0; page < page_count; page++) {
    ImageSurface *image = page_table[page] ? scr_image_at(page_table[page]) : nullptr;
    if (image && image->is_valid) apply(image, from);
  }
}

// Cursor visibility and shape are kept the same on every screen page.
static void copy_visibility(ImageSurface *to, const ImageSurface *from) { to->cursor_visible = from->cursor_visible; }
static void copy_shape(ImageSurface *to, const ImageSurface *from) {
  to->cursor_start = from->cursor_start;
  to->cursor_stop = from->cursor_stop;
}

// LOCATE past row 25 on the untouched start-up screen makes it 80 x 50, keeping the
// text and colours of the 80 x 25 page; the cursor is the new mode's (column 1, hidden,
// shape 4 to 4), as the WIDTH behind the growth leaves it.
static bool grow_startup_screen() {
  ImageSurface *old = dest_image;
  uint8_t saved[STARTUP_PAGE_BYTES];
  size_t bytes = size_t(old->width) * old->height * 2;
  // At most the 4000 bytes of an 80 x 25 page are saved.
  if (bytes > sizeof saved) bytes = sizeof saved;
  memcpy(saved, old->pixels, bytes);
  ImageSurface kept = *old;
  // kind 0 is the screen; passed 3 gives both columns and rows.
  scr_width(0, 80, GROWN_ROWS, 3);
  if (err_pending()) return false;
  ImageSurface *grown = dest_image;
  // The saved cells fill the first 25 rows of the 80 x 50 page; the rows below keep what the mode
  // change left.
  memcpy(grown->pixels, saved, bytes);
  grown->fore_colour = kept.fore_colour;
  grown->back_colour = kept.back_colour;
  return true;
}

static bool is_startup_page_zero(const ImageSurface *image) {
  return image->is_text && page_count > 0 && dest_image_index == page_table[0];
}

static bool row_acceptable(int32_t row, int32_t column, int32_t passed) {
  ImageSurface *image = dest_image;
  int32_t rows = scr_text_rows(image);
  if (row < 1 || row < image->text_top) return illegal();
  // The last row is accepted even outside the window, as is any row down to the window's bottom.
  if (row == rows || row <= image->text_bottom) return true;
  // Only a row beyond the screen grows it; one merely below a VIEW PRINT window is
  // an error as on any other screen.
  if (!auto_grow_allowed || row < rows) return illegal();
  // Cleared before any further check, so growth is tried at most once, even when it fails.
  auto_grow_allowed = 0;
  if (row > GROWN_ROWS || !is_startup_page_zero(image)) return illegal();
  // The column is checked against the current 80 columns before growing, so a bad column leaves
  // the screen as it was.
  if ((passed & LOCATE_COLUMN) && !in(column, 1, scr_text_columns(image))) return illegal();
  return grow_startup_screen();
}

void scr_locate(int32_t row, int32_t column, int32_t cursor, int32_t start, int32_t stop, int32_t passed) {
  if (err_pending()) return;
  // Row checking may grow the screen, so dest_image is read only after it.
  if ((passed & LOCATE_ROW) && !row_acceptable(row, column, passed)) return;
  ImageSurface *image = dest_image;
  if (((passed & LOCATE_COLUMN) && !in(column, 1, scr_text_columns(image))) ||
      ((passed & LOCATE_CURSOR) && !in(cursor, 0, 1)) || ((passed & LOCATE_START) && !in(start, 0, 31)) ||
      ((passed & LOCATE_STOP) && !in(stop, 0, 31))) {
    illegal();
    return;
  }
  // Placing the cursor explicitly cancels an owed wrap.
  if (passed & LOCATE_ROW) image->cursor_row = int16_t(row), image->wrap_pending = 0;
  if (passed & LOCATE_COLUMN) image->cursor_col = int16_t(column), image->wrap_pending = 0;
  // With neither row nor column given, an owed wrap is marked 2 rather than kept at 1.
  if (!(passed & (LOCATE_ROW | LOCATE_COLUMN)) && image->wrap_pending) image->wrap_pending = 2;
  bool screen_page = image->flags & IMAGE_IS_SCREEN_PAGE;
  if (passed & LOCATE_CURSOR) {
    image->cursor_visible = cursor != 0;
    // On a screen page the new visibility is copied to every valid page.
    if (screen_page) for_each_screen_page(copy_visibility, image);
  }
  if (passed & LOCATE_START) image->cursor_start = uint8_t(start);
  if (passed & LOCATE_STOP) image->cursor_stop = uint8_t(stop);
  if ((passed & (LOCATE_START | LOCATE_STOP)) && screen_page) for_each_screen_page(copy_shape, image);
}

void scr_view_print(int32_t top, int32_t bottom, bool given) {
  if (err_pending()) return;
  ImageSurface *image = dest_image;
  int32_t rows = scr_text_rows(image);
  // With 25 rows, VIEW PRINT 5 TO 30 is illegal, and so is 10 TO 5.
  if (given && (top < 1 || bottom < top || bottom > rows)) {
    illegal();
    return;
  }
  // Without arguments the window becomes the whole page.
  if (!given) top = 1, bottom = rows;
  image->text_top = int16_t(top);
  image->text_bottom = int16_t(bottom);
  // The cursor moves to column 1 of the window's top row.
  image->cursor_row = int16_t(top);
  image->cursor_col = 1;
  image->wrap_pending = 0;
}

int32_t scr_csrlin() {
  if (err_pending()) return 0;
  const ImageSurface *image = dest_image;
  if (!image->wrap_pending) return image->cursor_row;
  // An owed wrap reports the next row, clamped to the window bottom: row 10 gives 11, and row 25
  // with bottom 25 gives 25.
  return image->cursor_row < image->text_bottom ? image->cursor_row + 1 : image->text_bottom;
}

int32_t scr_pos(int32_t ignored) {
  (void)ignored;
  if (err_pending()) return 0;
  // On the console the column comes from console_column, not from the image's cursor.
  if (dest_image->is_console) return console_column;  // where standard output's line stands
  // An owed wrap means the next character goes in column 1.
  return dest_image->wrap_pending ? 1 : int32_t(dest_image->cursor_col);
}

void scr_control_chars(int32_t setting) {
  if (err_pending()) return;
  // Only 2 turns control characters off; any other setting turns them on.
  control_chars_off = setting == 2;
}
