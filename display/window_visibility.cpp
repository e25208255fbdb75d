// Hiding and showing the window as the program asks (window_hidden), on the display
// thread, which alone may call the toolkit.
#include "core/core.h"
#include "display/window_private.h"

#include <GL/freeglut.h>

static int32_t shown_state = 0;  // display thread only: what the toolkit was last told

void disp_apply_window_visibility() {
  int32_t hidden = window_hidden.load(std::memory_order_relaxed);
  if (hidden == shown_state) return;
  shown_state = hidden;
  if (hidden) glutHideWindow();
  else glutShowWindow();
}
