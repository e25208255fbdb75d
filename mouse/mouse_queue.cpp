// The mouse queue and its producers: the toolkit's button, wheel and motion
// callbacks and the window layer's raw relative motion, all on the display thread.
#include "mouse/mouse.h"

#include <GL/freeglut.h>

#include <algorithm>

MouseEntry mouse_queue[MOUSE_QUEUE_SIZE];
std::atomic<int32_t> mouse_write{0}, mouse_read{0};

std::atomic<int32_t> mouse_offset_x{0}, mouse_offset_y{0};
std::atomic<float> mouse_scale_x{1.0f}, mouse_scale_y{1.0f};
std::atomic<int32_t> mouse_clip_x{0}, mouse_clip_y{0};

constexpr auto relaxed = std::memory_order_relaxed;

// A pointer dragged out of the window reports positions beyond it; keep them in range.
static int16_t to_int16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

static void append(int x, int y, int32_t buttons, int dx, int dy) {
  int32_t n = (mouse_write.load(relaxed) + 1) & (MOUSE_QUEUE_SIZE - 1);
  // A full queue drops its oldest entry; the program may be moving mouse_read too.
  int32_t oldest = n;
  mouse_read.compare_exchange_strong(oldest, (n + 1) & (MOUSE_QUEUE_SIZE - 1), std::memory_order_acq_rel);
  MouseEntry &e = mouse_queue[n];
  e.mouse_x.store(to_int16(x), relaxed);
  e.mouse_y.store(to_int16(y), relaxed);
  e.mouse_buttons.store(buttons, relaxed);
  e.move_x.store(to_int16(dx), relaxed);
  e.move_y.store(to_int16(dy), relaxed);
  mouse_write.store(n, std::memory_order_release);  // the entry is complete
}

static const MouseEntry &newest() { return mouse_queue[mouse_write.load(relaxed)]; }

static int32_t button_bit(int button) {
  switch (button) {
    case 1: return MOUSE_MIDDLE;
    case 2: return MOUSE_RIGHT;
    case 4: return MOUSE_WHEEL_AWAY;
    case 5: return MOUSE_WHEEL_TOWARD;
    default: return MOUSE_LEFT;
  }
}

void mouse_button_event(int button, int state, int x, int y) {
  int32_t buttons = newest().mouse_buttons.load(relaxed);
  int32_t bit = button_bit(button);
  append(x, y, state == GLUT_DOWN ? buttons | bit : buttons & ~bit, 0, 0);
}

void mouse_wheel_event(int, int direction, int x, int y) {
  if (direction == 0) return;
  int button = direction > 0 ? 4 : 5;
  mouse_button_event(button, GLUT_DOWN, x, y);
  mouse_button_event(button, GLUT_UP, x, y);
}

void mouse_motion_event(int x, int y) {
  int32_t buttons = newest().mouse_buttons.load(relaxed);
  append(x, y, buttons, 0, 0);
  append(x, y, buttons, 0, 0);
}

void mouse_raw_motion(int dx, int dy) {
  const MouseEntry &e = newest();
  int x = e.mouse_x.load(relaxed), y = e.mouse_y.load(relaxed);
  int32_t buttons = e.mouse_buttons.load(relaxed);
  append(x, y, buttons, dx, dy);
  append(x, y, buttons, 0, 0);
}
