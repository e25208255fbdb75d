// The presenter's decisions, apart from the window: which frame to draw, when to ask
// for a new window size, and which frames the presenter has passed.
#include "core/core.h"
#include "display/display_private.h"

#include <cstring>

int32_t window_width = 640;
int32_t window_height = 400;
int32_t forced_redraw = 0;
int32_t size_since_swap = 0;
int32_t layer_order = 2;
int32_t present_mark = 0;

// Size requests since the last reshape report. A window manager may refuse them (a
// maximised window, a frame larger than the desktop); after this many the frame is
// drawn 1:1 at the top-left corner of whatever size the window has, instead of
// leaving the window without a picture. The next reshape report asks again.
constexpr int32_t RESIZE_ATTEMPTS = 25;
static int32_t resize_attempts = 0;

// Marks every frame before `last` consumed, in ring order from where the presenter
// stopped last time. Release: our reads of their pixels are done before the builder
// may reuse them.
static void pass_frames_before(int32_t last) {
  if (present_mark == 0) present_mark = frame_first.load(relaxed);
  for (int guard = 0; present_mark != last && guard < FRAME_RING_SIZE; guard++) {
    frame_ring[present_mark].consumed.store(1, std::memory_order_release);
    present_mark = disp_ring_next(present_mark);
  }
}

PresentStep disp_present_begin() {
  int32_t last = frame_last.load(std::memory_order_acquire);
  if (last == 0) return {PresentAction::nothing, 0, false};
  pass_frames_before(last);
  Frame &f = frame_ring[last];
  if (f.shown.load(relaxed) && !forced_redraw) return {PresentAction::nothing, last, false};
  // While paused the newest frame waits unshown, so it appears as soon as the pause
  // ends even if the screen does not change again.
  if (program_paused.load(relaxed) & 1) return {PresentAction::nothing, last, false};
  bool in_full = forced_redraw != 0;
  forced_redraw = 0;
  bool size_differs = f.frame_width != window_width || f.frame_height != window_height;
  if (size_differs && resize_attempts < RESIZE_ATTEMPTS) {
    resize_attempts++;
    return {PresentAction::resize, last, true};
  }
  f.shown.store(1, relaxed);
  return {PresentAction::draw, last, in_full};
}

void disp_present_end() { pass_frames_before(frame_last.load(std::memory_order_acquire)); }

void disp_reshape(int width, int height) {
  window_width = width;
  window_height = height;
  forced_redraw = 1;
  size_since_swap = 1;
  resize_attempts = 0;
}

bool disp_changed_area(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height, ChangedArea *area) {
  size_t row_bytes = size_t(width) * 4;
  auto row = [&](const uint32_t *p, int32_t y) { return p + size_t(y) * size_t(width); };
  auto same = [&](int32_t y) { return memcmp(row(a, y), row(b, y), row_bytes) == 0; };
  int32_t top = 0, bottom = height - 1;
  while (top <= bottom && same(top)) top++;
  if (top > bottom) return false;
  while (same(bottom)) bottom--;
  int32_t left = width - 1, right = 0;
  for (int32_t y = top; y <= bottom; y++) {
    const uint32_t *p = row(a, y), *q = row(b, y);
    for (int32_t x = 0; x < left; x++)
      if (p[x] != q[x]) {
        left = x;
        break;
      }
    for (int32_t x = width - 1; x > right; x--)
      if (p[x] != q[x]) {
        right = x;
        break;
      }
  }
  *area = {top, bottom, left, right};
  return true;
}

bool disp_area_to_draw(const Frame &f, uint64_t shown_serial, const uint32_t *window_pixels, ChangedArea *area) {
  if (f.base_serial == 0 || f.base_serial != shown_serial)
    return disp_changed_area(f.frame_pixels, window_pixels, f.frame_width, f.frame_height, area);
  if (f.rows_top > f.rows_bottom) return false;
  size_t offset = size_t(f.rows_top) * size_t(f.frame_width);
  if (!disp_changed_area(f.frame_pixels + offset, window_pixels + offset, f.frame_width,
                         f.rows_bottom - f.rows_top + 1, area))
    return false;
  area->top += f.rows_top;
  area->bottom += f.rows_top;
  return true;
}
