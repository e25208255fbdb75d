// The mouse functions of the language, on the program thread: stepping through the
// queue and reading position, buttons, wheel and movement of the current entry.
#include "errors/errors.h"
#include "mouse/mouse.h"
#include "screen/screen.h"

#include <algorithm>
#include <cmath>

constexpr auto relaxed = std::memory_order_relaxed;

// Bit 63 marks a request; x in bits 32..62, y in bits 0..31.
static std::atomic<uint64_t> warp_request{0};
constexpr uint64_t WARP_PENDING = uint64_t(1) << 63;

static const MouseEntry &current() {
  mouse_write.load(std::memory_order_acquire);  // pairs with the producer's publication
  return mouse_queue[mouse_read.load(std::memory_order_acquire)];
}

int32_t mouse_input() {
  if (err_pending()) return 0;
  int32_t r = mouse_read.load(std::memory_order_acquire);
  for (;;) {
    if (r == mouse_write.load(std::memory_order_acquire)) return 0;
    if (mouse_read.compare_exchange_weak(r, (r + 1) & (MOUSE_QUEUE_SIZE - 1), std::memory_order_acq_rel)) return -1;
  }
}

// Cell size of a display image along one axis: the font's cell on a text screen.
static int32_t cell_size(const ImageSurface *image, bool vertical) {
  if (!image->is_text) return 1;
  int32_t size = vertical ? font_heights[image->font] : font_widths[image->font];
  return size > 0 ? size : 8;
}

float mouse_entry_pos(int32_t entry, bool vertical) {
  const MouseEntry &e = mouse_queue[entry & (MOUSE_QUEUE_SIZE - 1)];
  int32_t raw = vertical ? e.mouse_y.load(relaxed) : e.mouse_x.load(relaxed);
  int32_t offset = (vertical ? mouse_offset_y : mouse_offset_x).load(relaxed);
  float scale = (vertical ? mouse_scale_y : mouse_scale_x).load(relaxed);
  int32_t clip = (vertical ? mouse_clip_y : mouse_clip_x).load(relaxed);
  int32_t p = int32_t(float(raw + offset) * scale);
  if (p < 0) p = 0;
  if (p > clip) p = clip;
  const ImageSurface *image = display_image.load(std::memory_order_acquire);
  if (!image) return float(p);
  int32_t cell = cell_size(image, vertical);
  int32_t size = (vertical ? image->height : image->width) * cell;
  if (p >= size) p = size - 1;
  if (!image->is_text) return float(p);
  int32_t under = p / cell + 1;  // the column or row under the pointer
  float v = float(p) / float(cell) + 0.5f;
  float rounded = std::nearbyint(v);
  // A value on a half rounds to even; nudge it to round to the cell it lies in.
  if (rounded > float(under)) v -= 0.001f;
  else if (rounded < float(under)) v += 0.001f;
  return v;
}

float mouse_pos_x() { return err_pending() ? 0.0f : mouse_entry_pos(mouse_read.load(relaxed), false); }
float mouse_pos_y() { return err_pending() ? 0.0f : mouse_entry_pos(mouse_read.load(relaxed), true); }

int32_t mouse_button(int32_t n) {
  if (err_pending()) return 0;
  if (n < 1) return err_raise(5), 0;
  static const int32_t bits[] = {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE};
  if (n > 3) return 0;
  return (current().mouse_buttons.load(relaxed) & bits[n - 1]) ? -1 : 0;
}

int32_t mouse_wheel() {
  if (err_pending()) return 0;
  int32_t b = current().mouse_buttons.load(relaxed) & (MOUSE_WHEEL_AWAY | MOUSE_WHEEL_TOWARD);
  return b == MOUSE_WHEEL_AWAY ? -1 : b == MOUSE_WHEEL_TOWARD ? 1 : 0;
}

float mouse_move_x() { return err_pending() ? 0.0f : float(current().move_x.load(relaxed)); }
float mouse_move_y() { return err_pending() ? 0.0f : float(current().move_y.load(relaxed)); }

// Screen pixel back to window client coordinates through the presenter's mapping.
static int32_t to_window(int32_t pixel, bool vertical) {
  float scale = (vertical ? mouse_scale_y : mouse_scale_x).load(relaxed);
  int32_t offset = (vertical ? mouse_offset_y : mouse_offset_x).load(relaxed);
  return int32_t(float(pixel) / (scale > 0.0f ? scale : 1.0f)) - offset;
}

void mouse_move_to(float x, float y) {
  if (err_pending()) return;
  const ImageSurface *image = display_image.load(std::memory_order_acquire);
  if (!image) return;
  int32_t px, py;
  if (image->is_text) {
    if (!(x >= 0.5f && y >= 0.5f && x <= image->width + 0.5f && y <= image->height + 0.5f)) return (void)err_raise(5);
    int32_t cw = cell_size(image, false), ch = cell_size(image, true);
    px = std::min(int32_t((x - 0.5f) * float(cw)), image->width * cw - 1);
    py = std::min(int32_t((y - 0.5f) * float(ch)), image->height * ch - 1);
  } else {
    float rx = std::nearbyint(x), ry = std::nearbyint(y);
    if (!(rx >= 0.0f && ry >= 0.0f && rx <= image->width - 1 && ry <= image->height - 1)) return (void)err_raise(5);
    px = int32_t(rx);
    py = int32_t(ry);
  }
  // The display thread moves the pointer; the motion it causes comes back through the queue.
  uint64_t wx = uint32_t(to_window(px, false)) & 0x7FFFFFFF, wy = uint32_t(to_window(py, true));
  warp_request.store(WARP_PENDING | (wx << 32) | wy, relaxed);
}

bool mouse_take_warp(int32_t *x, int32_t *y) {
  uint64_t request = warp_request.exchange(0, relaxed);
  if (!(request & WARP_PENDING)) return false;
  *x = int32_t((request >> 32) & 0x7FFFFFFF);
  *y = int32_t(uint32_t(request));
  return true;
}
