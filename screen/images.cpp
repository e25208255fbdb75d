// Off-screen images as the program sees them: creation, duplication, release, and
// PCOPY between pages and images.
#include "screen/screen_private.h"
#include "errors/errors.h"

#include <cstdlib>
#include <cstring>

// Raises the error and returns nothing, so callers can write `return illegal();` in void
// functions.
static void illegal() { err_raise(ERR_ILLEGAL_FUNCTION); }

// PCOPY names a bad negative handle an illegal call rather than an invalid handle.
static int32_t pcopy_operand(int32_t image) {
  // A non-negative operand is a page number; scr_page_image gives its image index, or 0 after
  // raising an error.
  if (image >= 0) return scr_page_image(image);
  // A negative operand is a handle -index, negated in 64 bits so that -INT32_MIN cannot overflow;
  // handle -5 gives index 5.
  int64_t index = -int64_t(image);
  // Indexes at or past image_record_count were never handed out and count as absent.
  ImageSurface *record = index < image_record_count ? scr_image_at(int32_t(index)) : nullptr;
  if (!record || !record->is_valid) {
    illegal();
    return 0;
  }
  return int32_t(index);
}

void scr_pcopy(int32_t from, int32_t to) {
  if (err_pending()) return;
  int32_t from_index = pcopy_operand(from);
  // The destination is resolved only when the source resolved, so a bad source raises one error,
  // not two.
  int32_t to_index = from_index ? pcopy_operand(to) : 0;
  // A zero index means an error was already raised; copying an image onto itself changes nothing.
  if (!from_index || !to_index || from_index == to_index) return;
  ImageSurface *a = scr_image_at(from_index), *b = scr_image_at(to_index);
  bool palette_image = a->bytes_per_pixel == 1;
  // Palette images may go only to an equal or wider colour mask: mask 15 into mask 255 is allowed,
  // 255 into 15 is illegal.
  if (a->bytes_per_pixel != b->bytes_per_pixel || a->width != b->width || a->height != b->height ||
      (palette_image && b->colour_mask < a->colour_mask))
    return illegal();
  // A raw byte copy; an 80 x 25 text page is 80 * 25 * 2 = 4000 bytes.
  memcpy(b->pixels, a->pixels, size_t(a->width) * a->height * a->bytes_per_pixel);
}

// An image without a mode of its own looks like the destination.
static void take_destination_look(ImageSurface *image) {
  // Both images must have a palette; all 256 entries are copied.
  if (image->palette && dest_image->palette) memcpy(image->palette, dest_image->palette, 256 * sizeof(uint32_t));
  scr_set_text_rows(dest_image->font, image);
  image->fore_colour = dest_image->fore_colour;
  image->back_colour = dest_image->back_colour;
  image->draw_colour = image->fore_colour;
  image->clear_colour = dest_image->clear_colour;
  image->blend_off = dest_image->blend_off;
  image->print_mode = dest_image->print_mode;
}

int32_t scr_new_image(int32_t width, int32_t height, int32_t mode, bool mode_given) {
  if (err_pending()) return 0;
  if (width < 1 || height < 1 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE) {
    illegal();
    return 0;
  }
  if (mode_given && !scr_mode_exists(mode)) {
    illegal();
    return 0;
  }
  // Without a mode, the image takes the destination's mode and then, below, its look.
  int32_t index = scr_image_alloc(width, height, mode_given ? mode : dest_image->mode);
  // An allocation failure with no error raised returns -1, not 0.
  if (!index) return err_pending() ? 0 : -1;
  if (!mode_given) take_destination_look(scr_image_at(index));
  return -index;
}

int32_t scr_copy_image(int32_t handle, bool handle_given) {
  ImageSurface *from = scr_image_arg(handle, handle_given, dest_image);
  if (!from) return 0;
  size_t bytes = size_t(from->width) * from->height * from->bytes_per_pixel;
  uint8_t *pixels = static_cast<uint8_t *>(malloc(bytes));
  // A palette buffer is made only when the source has one.
  uint32_t *palette = from->palette ? static_cast<uint32_t *>(malloc(256 * sizeof(uint32_t))) : nullptr;
  // The record is taken only once every buffer exists, so a failed copy holds no record.
  int32_t index = (pixels && (palette || !from->palette)) ? scr_record_new() : 0;
  if (!index) {
    free(pixels);
    free(palette);
    return err_pending() ? 0 : -1;
  }
  ImageSurface *copy = scr_image_at(index);
  *copy = *from;
  copy->mem_lock = nullptr;
  copy->mem_lock_id = 0;
  memcpy(pixels, from->pixels, bytes);
  copy->pixels = pixels;
  if (palette) memcpy(palette, from->palette, 256 * sizeof(uint32_t));
  copy->palette = palette;
  // The screen-page bit is dropped, so scr_free_image accepts the copy.
  copy->flags = IMAGE_OWNS_PIXELS | (palette ? IMAGE_OWNS_PALETTE : 0);
  copy->is_console = 0;  // there is one console; a copy of it is a plain text image
  return -index;
}

void scr_free_image(int32_t handle, bool handle_given) {
  if (err_pending()) return;
  // A non-negative handle is a page number, and pages cannot be freed.
  if (handle_given && handle >= 0) return illegal();
  int32_t index = handle_given ? scr_resolve_image(handle) : dest_image_index;
  // 0 means scr_resolve_image already raised the error.
  if (!index) return;
  ImageSurface *image = scr_image_at(index);
  if ((image->flags & IMAGE_IS_SCREEN_PAGE) || image->is_console) return illegal();
  // The destination and source are moved to the shown image before release, so neither keeps
  // pointing at a freed record.
  int32_t shown = display_image_index.load(relaxed);
  if (index == dest_image_index) scr_select_dest(shown);
  if (index == source_image_index) scr_select_source(shown);
  scr_image_release(index);
}
