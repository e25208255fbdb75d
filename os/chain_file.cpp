// The CHAIN file: the working directory and the screen state, 32-bit little-endian
// values. The reader checks the whole file before it changes anything.
#include "errors/errors.h"
#include "os/os.h"
#include "screen/screen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

enum : uint32_t {
  CHAIN_HEADER = 512,
  TAG_CLASSIC_SCREEN = 256,
  TAG_IMAGE_SCREEN = 257,
  TAG_TEXT_SIZE = 258,
  TAG_FONT = 259,
  TAG_PAGE = 260,
  TAG_PAGES = 261,
  TAG_PALETTE = 262,
  TAG_END = 511,
};
constexpr uint32_t DIRECTORY_MAX = 4096;
constexpr uint32_t TEXT_SIZE_MAX = 1000;  // columns and rows of a handed-over text screen

// ---- Writing -------------------------------------------------------------------------------

static void put(std::vector<uint8_t> &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

static int32_t page_of_image(int32_t index) {
  for (int32_t p = 0; p < page_count; p++)
    if (page_table[p] == index) return p;
  return 0;
}

static void put_page(std::vector<uint8_t> &out, int32_t page) {
  const ImageSurface *img = scr_image_at(page_table[page]);
  put(out, TAG_PAGE);
  put(out, uint32_t(page));
  size_t bytes = size_t(img->width) * img->height * img->bytes_per_pixel;
  out.insert(out.end(), img->pixels, img->pixels + bytes);
  uint8_t record[IMAGE_RECORD_STORED_SIZE];
  scr_record_store(img, record);
  out.insert(out.end(), record, record + IMAGE_RECORD_STORED_SIZE);
}

bool os_chain_file_write(const char *directory, uint8_t **data, size_t *size) {
  std::vector<uint8_t> out;
  put(out, CHAIN_HEADER);
  size_t n = strlen(directory);
  if (n > 1 && directory[n - 1] == '/') n--;  // "/" itself stays
  put(out, uint32_t(n));
  out.insert(out.end(), directory, directory + n);
  const ImageSurface *display = display_image.load(std::memory_order_acquire);
  const ImageSurface *page0 = scr_image_at(page_table[0]);
  if (!screen_is_image) {
    put(out, TAG_CLASSIC_SCREEN);
    put(out, page0->mode);
    if (page0->is_text) put(out, TAG_TEXT_SIZE), put(out, page0->width), put(out, page0->height);
  } else {
    put(out, TAG_IMAGE_SCREEN);
    put(out, page0->mode), put(out, page0->width), put(out, page0->height);
  }
  if (display->font <= 31) put(out, TAG_FONT), put(out, uint32_t(display->font));
  int32_t visual = page_of_image(display_image_index.load(std::memory_order_relaxed));
  for (int32_t p = 0; p < page_count; p++)
    if (page_table[p] && p != visual) put_page(out, p);
  put_page(out, visual);
  put(out, TAG_PAGES), put(out, uint32_t(active_page)), put(out, uint32_t(visual));
  if (display->bytes_per_pixel != 4) {
    put(out, TAG_PALETTE);
    for (int i = 0; i < 256; i++) put(out, display->palette[i]);
  }
  put(out, TAG_END);
  put(out, 0);
  *data = static_cast<uint8_t *>(malloc(out.size()));
  if (!*data) return false;
  memcpy(*data, out.data(), out.size());
  *size = out.size();
  return true;
}

// ---- Reading --------------------------------------------------------------------------------

struct Reader {
  const uint8_t *data;
  size_t size, at;
  bool ok;
};

static uint32_t take(Reader &r) {
  if (!r.ok || r.size - r.at < 4) return r.ok = false, 0;
  const uint8_t *p = r.data + r.at;
  r.at += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static const uint8_t *take_bytes(Reader &r, uint64_t n) {
  if (!r.ok || r.size - r.at < n) return r.ok = false, nullptr;
  const uint8_t *p = r.data + r.at;
  r.at += size_t(n);
  return p;
}

// The page geometry of the screen a file describes.
struct Geometry {
  bool known;
  uint32_t mode, width, height, bytes_per_pixel, bits_per_pixel;
};

static bool classic_geometry(uint32_t mode, Geometry *g) {
  static const struct {
    uint32_t mode, width, height, bits;
  } modes[] = {{1, 320, 200, 2}, {2, 640, 200, 1},  {7, 320, 200, 4},  {8, 640, 200, 4},  {9, 640, 350, 4},
               {10, 640, 350, 2}, {11, 640, 480, 1}, {12, 640, 480, 4}, {13, 320, 200, 8}};
  for (const auto &m : modes)
    if (m.mode == mode) return *g = {true, mode, m.width, m.height, 1, m.bits}, true;
  return false;
}

static bool builtin_font(uint32_t font) {
  return font == 8 || font == 9 || font == 14 || font == 15 || font == 16 || font == 17;
}

static bool finite_floats(const GraphicsState &s) {
  const float f[] = {s.gfx_x, s.gfx_y, s.scale_x, s.scale_y, s.offset_x, s.offset_y,
                     s.window_x1, s.window_y1, s.window_x2, s.window_y2};
  for (float v : f)
    if (!std::isfinite(v)) return false;
  return std::isfinite(s.draw_angle) && std::isfinite(s.draw_scale);
}

// A stored record that fits the page it is restored to: everything that indexes
// the page's cells, pixels, palette or the font tables lies in range.
static bool record_fits(const ImageSurface &rec, const Geometry &g) {
  if (rec.width != g.width || rec.height != g.height || rec.bytes_per_pixel != g.bytes_per_pixel ||
      rec.bits_per_pixel != g.bits_per_pixel || rec.mode != g.mode || rec.is_text != (g.mode == 0))
    return false;
  uint32_t font = uint32_t(rec.font);
  if (font <= 31 && !builtin_font(font)) return false;
  int32_t font_height = builtin_font(font) ? font_glyph_height(int32_t(font)) : 16;
  int32_t rows = rec.is_text ? int32_t(g.height) : int32_t(g.height) / (font_height > 0 ? font_height : 16);
  if (rows < 1) rows = 1;
  int32_t columns_max = rec.is_text ? int32_t(g.width) : int32_t(g.width) + 1;
  if (rec.text_top < 1 || rec.text_bottom < rec.text_top || rec.text_bottom > rows) return false;
  if (rec.cursor_row < 1 || rec.cursor_row > rows || rec.cursor_col < 1 || rec.cursor_col > columns_max) return false;
  if (rec.cursor_start > 31 || rec.cursor_stop > 31 || rec.wrap_pending > 2 || rec.print_mode < 1 ||
      rec.print_mode > 3 || rec.blend_off > 1)
    return false;
  if (g.bytes_per_pixel != 4) {
    uint32_t limit = rec.is_text ? 255 : (1u << g.bits_per_pixel) - 1;
    if (rec.fore_colour > limit || rec.back_colour > limit || rec.draw_colour > limit) return false;
    if (rec.clear_colour < -1 || rec.clear_colour > 255) return false;
  }
  const GraphicsState &s = rec.gfx;
  if (s.coord_mode > 2 || !finite_floats(s)) return false;
  if (s.view_x1 < 0 || s.view_x1 > s.view_x2 || uint32_t(s.view_x2) >= g.width || s.view_y1 < 0 ||
      s.view_y1 > s.view_y2 || uint32_t(s.view_y2) >= g.height)
    return false;
  return true;
}

// Copies a checked record's state into the page, keeping the page's own pointers,
// flags and identity; a loaded font (above 31) stays the page's own too.
static void restore_record(ImageSurface *page, const ImageSurface &rec) {
  page->fore_colour = rec.fore_colour, page->back_colour = rec.back_colour, page->draw_colour = rec.draw_colour;
  if (rec.font <= 31) page->font = rec.font;
  page->text_top = rec.text_top, page->text_bottom = rec.text_bottom;
  page->cursor_col = rec.cursor_col.load(), page->cursor_row = rec.cursor_row.load();
  page->cursor_visible = rec.cursor_visible.load();
  page->cursor_start = rec.cursor_start.load(), page->cursor_stop = rec.cursor_stop.load();
  page->clear_colour = rec.clear_colour, page->blend_off = rec.blend_off;
  page->wrap_pending = rec.wrap_pending.load(), page->print_mode = rec.print_mode;
  page->gfx = rec.gfx;
}

static bool page_matches(const ImageSurface *img, const Geometry &g) {
  return img && img->pixels && img->width == g.width && img->height == g.height &&
         img->bytes_per_pixel == g.bytes_per_pixel && img->mode == g.mode;
}

static void apply_screen(const Geometry &g, bool image) {
  if (!image) {
    scr_screen(int32_t(g.mode), 0, 0, 0, 0, 1);
    if (g.mode == 0) scr_width(0, int32_t(g.width), int32_t(g.height), 3);
    return;
  }
  int32_t handle = scr_new_image(int32_t(g.width), int32_t(g.height), int32_t(g.mode), true);
  if (handle < -1) scr_screen(handle, 0, 0, 0, 0, 1);
}

// One pass over the file; applies the records only when apply is set.
static bool walk(const uint8_t *data, size_t size, bool apply, char **directory) {
  Reader r{data, size, 0, true};
  if (take(r) != CHAIN_HEADER) return false;
  uint32_t n = take(r);
  if (n > DIRECTORY_MAX) return false;
  const uint8_t *dir = take_bytes(r, n);
  if (!r.ok || memchr(dir, 0, n)) return false;
  Geometry g{};
  bool have_palette = false;
  for (;;) {
    uint32_t tag = take(r);
    if (!r.ok) return false;
    if (tag == TAG_END) break;
    if (tag == TAG_CLASSIC_SCREEN || tag == TAG_IMAGE_SCREEN) {
      if (g.known) return false;
      if (tag == TAG_CLASSIC_SCREEN) {
        uint32_t mode = take(r);
        if (mode == 0) {
          if (take(r) != TAG_TEXT_SIZE) return false;
          uint32_t w = take(r), h = take(r);
          if (!r.ok || w < 1 || h < 1 || w > TEXT_SIZE_MAX || h > TEXT_SIZE_MAX) return false;
          g = {true, 0, w, h, 2, 16};
        } else if (!classic_geometry(mode, &g)) {
          return false;
        }
      } else {
        uint32_t mode = take(r), w = take(r), h = take(r);
        if (!r.ok || w < 1 || h < 1 || w > 65535 || h > 65535) return false;
        if (mode == 32 || mode == 256 || mode == 0) g = {true, mode, w, h, mode == 32 ? 4u : mode ? 1u : 2u, mode == 32 ? 32u : mode ? 8u : 16u};
        else if (!classic_geometry(mode, &g)) return false;
        g.width = w, g.height = h;  // an image of a classic mode has a size of its own
        if (uint64_t(w) * h * g.bytes_per_pixel > r.size - r.at) return false;  // its page cannot follow
      }
      if (apply) apply_screen(g, tag == TAG_IMAGE_SCREEN);
    } else if (tag == TAG_FONT) {
      uint32_t font = take(r);
      if (!g.known || !builtin_font(font)) return false;
      if (apply) font_set(int32_t(font), 0, 0);
    } else if (tag == TAG_PAGE) {
      uint32_t page = take(r);
      if (!g.known || page > uint32_t(MAX_SCREEN_PAGE)) return false;
      uint64_t bytes = uint64_t(g.width) * g.height * g.bytes_per_pixel;
      const uint8_t *pixels = take_bytes(r, bytes);
      const uint8_t *stored = take_bytes(r, IMAGE_RECORD_STORED_SIZE);
      if (!r.ok) return false;
      ImageSurface rec;
      scr_record_load(stored, &rec, nullptr);
      if (!record_fits(rec, g)) return false;
      if (apply) {
        ImageSurface *img = scr_image_at(scr_page_image(int32_t(page)));
        if (page_matches(img, g)) {
          memcpy(img->pixels, pixels, size_t(bytes));
          restore_record(img, rec);
        }
      }
    } else if (tag == TAG_PAGES) {
      uint32_t active = take(r), visual = take(r);
      if (!r.ok || !g.known || active > uint32_t(MAX_SCREEN_PAGE) || visual > uint32_t(MAX_SCREEN_PAGE)) return false;
      if (apply) {
        // The selections alone: SCREEN's active-page step would reset the restored state.
        scr_set_dest(int32_t(active));
        scr_set_source(int32_t(active));
        active_page = int32_t(active);
        scr_screen(0, 0, 0, int32_t(visual), 0, 8);
      }
    } else if (tag == TAG_PALETTE) {
      if (!g.known || g.bytes_per_pixel == 4 || have_palette) return false;
      have_palette = true;
      const uint8_t *entries = take_bytes(r, 256 * 4);
      if (!r.ok) return false;
      ImageSurface *display = display_image.load(std::memory_order_acquire);
      if (apply && display->palette)
        for (int i = 0; i < 256; i++) {
          const uint8_t *e = entries + 4 * i;
          display->palette[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
        }
    } else {
      return false;
    }
  }
  if (take(r) != 0 || !r.ok || r.at != r.size) return false;
  if (apply && directory) {
    *directory = static_cast<char *>(malloc(n + 2));
    if (*directory) {
      memcpy(*directory, dir, n);
      (*directory)[n] = 0;
      if (n == 0) strcpy(*directory, "/");
    }
  }
  return true;
}

bool os_chain_file_check(const uint8_t *data, size_t size) { return walk(data, size, false, nullptr); }

bool os_chain_file_apply(const uint8_t *data, size_t size, char **directory) {
  *directory = nullptr;
  if (!walk(data, size, false, nullptr)) return false;
  return walk(data, size, true, directory);
}
