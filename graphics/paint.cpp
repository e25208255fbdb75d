// PAINT: a breadth-first flood fill up to a border colour over two ping-pong queues
// that grow with the frontier (never a fixed limit that would lose part of the fill),
// and a mark per pixel instead of recursion.
#include "graphics/graphics_private.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

constexpr uint8_t GO_LEFT = 1, GO_RIGHT = 2, GO_UP = 4, GO_DOWN = 8;

struct PaintQueue {
  uint16_t *x, *y;
  uint8_t *dir;
  int32_t count, capacity;
};

static PaintQueue queues[2];
static uint8_t *paint_visited;
static size_t paint_visited_size;

static bool queue_push(PaintQueue *q, int32_t x, int32_t y, uint8_t dir) {
  if (q->count == q->capacity) {
    int32_t grown = q->capacity ? q->capacity * 2 : 256;  // a full-screen fill grows it
    uint16_t *nx = static_cast<uint16_t *>(realloc(q->x, size_t(grown) * 2));
    if (nx) q->x = nx;
    uint16_t *ny = static_cast<uint16_t *>(realloc(q->y, size_t(grown) * 2));
    if (ny) q->y = ny;
    uint8_t *nd = static_cast<uint8_t *>(realloc(q->dir, size_t(grown)));
    if (nd) q->dir = nd;
    if (!nx || !ny || !nd) return false;
    q->capacity = grown;
  }
  q->x[q->count] = uint16_t(x), q->y[q->count] = uint16_t(y), q->dir[q->count] = dir;
  q->count++;
  return true;
}

static bool visited_ready(const ImageSurface *image) {
  size_t need = size_t(image->width) * image->height;
  if (need < 640 * 480) need = 640 * 480;
  if (paint_visited_size >= need) return true;
  uint8_t *grown = static_cast<uint8_t *>(calloc(need, 1));
  if (!grown) return false;
  free(paint_visited);
  paint_visited = grown;
  paint_visited_size = need;
  return true;
}

// What a fill paints where: one colour, or a tile's colour for the pixel's position.
struct PaintSource {
  uint32_t fill;
  const uint32_t *tile;  // rows of TILE_WIDTH colours; null for a plain fill
  int32_t tile_rows;
  const uint32_t *background;  // one row of TILE_WIDTH colours, or null
};
constexpr int32_t TILE_WIDTH = 8;

static uint32_t colour_at(const PaintSource &s, int32_t x, int32_t y) {
  return s.tile ? s.tile[(y % s.tile_rows) * TILE_WIDTH + x % TILE_WIDTH] : s.fill;
}

// A tiled fill does not spread into pixels that already show the tile, unless the
// background pattern says that colour there is background.
static bool stops(const PaintSource &s, uint32_t pixel, uint32_t border, int32_t x, int32_t y) {
  if (pixel == border) return true;
  if (!s.background) return false;
  return pixel == colour_at(s, x, y) && pixel != s.background[x % TILE_WIDTH];
}

static void paint_pixel(ImageSurface *image, int32_t x, int32_t y, uint32_t colour) {
  size_t at = size_t(y) * image->width + size_t(x);
  if (image->bytes_per_pixel == 1) image->pixels[at] = uint8_t(colour);
  else gfx_put_pixel(image, x, y, colour);  // stores or blends, once per pixel
}

static void flood(ImageSurface *image, int32_t x, int32_t y, const PaintSource &s, uint32_t border) {
  const GraphicsState &g = image->gfx;
  if (!gfx_in_view(image, x, y) || stops(s, gfx_read_pixel(image, x, y), border, x, y)) return;
  if (!visited_ready(image)) {
    err_raise(GFX_OUT_OF_MEMORY);
    return;
  }
  int32_t w = image->width;
  int32_t min_y = y, max_y = y;  // the rows whose marks are cleared afterwards
  paint_pixel(image, x, y, colour_at(s, x, y));
  paint_visited[size_t(y) * w + size_t(x)] = 1;
  PaintQueue *current = &queues[0], *next = &queues[1];
  current->count = next->count = 0;
  bool ok = queue_push(current, x, y, GO_LEFT | GO_RIGHT | GO_UP | GO_DOWN);
  static const int8_t step_x[4] = {-1, 1, 0, 0}, step_y[4] = {0, 0, -1, 1};
  static const uint8_t onward[4] = {GO_LEFT | GO_UP | GO_DOWN, GO_RIGHT | GO_UP | GO_DOWN, GO_LEFT | GO_RIGHT | GO_UP,
                                    GO_LEFT | GO_RIGHT | GO_DOWN};
  while (ok && current->count) {
    next->count = 0;
    for (int32_t i = 0; i < current->count && ok; i++) {
      int32_t cx = current->x[i], cy = current->y[i];
      for (int32_t d = 0; d < 4 && ok; d++) {
        if (!(current->dir[i] & (1 << d))) continue;
        int32_t nx = cx + step_x[d], ny = cy + step_y[d];
        if (nx < g.view_x1 || nx > g.view_x2 || ny < g.view_y1 || ny > g.view_y2) continue;
        uint8_t *mark = paint_visited + size_t(ny) * w + size_t(nx);
        if (*mark) continue;
        *mark = 1;
        if (ny < min_y) min_y = ny;
        if (ny > max_y) max_y = ny;
        if (stops(s, gfx_read_pixel(image, nx, ny), border, nx, ny)) continue;
        paint_pixel(image, nx, ny, colour_at(s, nx, ny));
        ok = queue_push(next, nx, ny, onward[d]);
      }
    }
    PaintQueue *t = current;
    current = next, next = t;
  }
  memset(paint_visited + size_t(min_y) * w, 0, size_t(max_y - min_y + 1) * w);
  if (!ok) err_raise(GFX_OUT_OF_MEMORY);
}

// The start pixel of a fill, or false when it lies outside the viewport.
static bool start_pixel(ImageSurface *image, float x, float y, bool step, int32_t *px, int32_t *py) {
  gfx_cursor_point(image, step, &x, &y);
  gfx_map_point(image, x, y, true, px, py);
  return gfx_in_view(image, *px, *py);
}

void gfx_paint(float x, float y, uint32_t fill, uint32_t border, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  if (!image) return;
  if (passed & 8) {
    err_raise(GFX_ILLEGAL_FUNCTION);
    return;
  }
  if (!(passed & 2)) fill = image->fore_colour;
  fill = gfx_masked(image, fill);
  image->draw_colour = fill;
  border = (passed & 4) ? gfx_masked(image, border) : fill;
  int32_t px, py;
  if (!start_pixel(image, x, y, passed & 1, &px, &py)) return;
  PaintSource s{fill, nullptr, 0, nullptr};
  flood(image, px, py, s, border);
}

static void release_if_temporary(RtString *s) {
  if (s && s->is_temporary) rtstr_free(s);
}

// Pattern bytes to rows of TILE_WIDTH colours: 1 bit per pixel one byte a row; 2 bits
// one byte of four pixels a row (repeated); 4 bits four plane bytes a row; 8 bits eight
// bytes a row; 32 bits eight little-endian words a row. A short last row is padded with 0.
static int32_t decode_rows(const ImageSurface *image, const uint8_t *bytes, int32_t length, uint32_t *rows, int32_t max_rows) {
  int32_t bits = image->bits_per_pixel;
  int32_t row_bytes = bits == 1 || bits == 2 ? 1 : bits == 4 ? 4 : bits == 8 ? 8 : 32;
  int32_t count = (length + row_bytes - 1) / row_bytes;
  if (count > max_rows) count = max_rows;
  for (int32_t r = 0; r < count; r++) {
    uint8_t row[32] = {};
    for (int32_t i = 0; i < row_bytes && r * row_bytes + i < length; i++) row[i] = bytes[r * row_bytes + i];
    for (int32_t p = 0; p < TILE_WIDTH; p++) {
      uint32_t c = 0;
      if (bits == 1) c = row[0] >> (7 - p) & 1;
      else if (bits == 2) c = row[0] >> (6 - 2 * (p % 4)) & 3;
      else if (bits == 4) for (int32_t plane = 0; plane < 4; plane++) c |= uint32_t(row[plane] >> (7 - p) & 1) << plane;
      else if (bits == 8) c = row[p];
      else c = uint32_t(row[p * 4]) | uint32_t(row[p * 4 + 1]) << 8 | uint32_t(row[p * 4 + 2]) << 16 | uint32_t(row[p * 4 + 3]) << 24;
      rows[r * TILE_WIDTH + p] = c;
    }
  }
  return count;
}

void gfx_paint_tiled(float x, float y, RtString *tile, uint32_t border, RtString *background, int32_t passed) {
  ImageSurface *image = gfx_drawable();
  int32_t limit = image && image->bits_per_pixel == 4 ? 256 : 64;
  bool bad_tile = !(passed & 2) || !tile || tile->length < 1 || tile->length > limit;
  bool bad_background = (passed & 8) && (!background || background->length < 1 || background->length > 255);
  if (image && (bad_tile || bad_background)) err_raise(GFX_ILLEGAL_FUNCTION);
  if (image && !err_pending()) {
    static uint32_t tile_rows[64 * TILE_WIDTH], background_row[TILE_WIDTH];
    PaintSource s{0, tile_rows, decode_rows(image, tile->bytes, tile->length, tile_rows, 64), nullptr};
    if (passed & 8) {
      decode_rows(image, background->bytes, background->length, background_row, 1);
      s.background = background_row;
    }
    image->draw_colour = s.tile[0];
    border = (passed & 4) ? gfx_masked(image, border) : s.tile[0];
    int32_t px, py;
    if (start_pixel(image, x, y, passed & 1, &px, &py)) flood(image, px, py, s, border);
  }
  release_if_temporary(tile);
  if (background != tile) release_if_temporary(background);
}
