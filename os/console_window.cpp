// The console statements of a console program (its terminal) and hiding the window.
#include "core/core.h"
#include "errors/errors.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/terminal.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

// A terminal cannot be hidden: the state is remembered, and the title follows it.
static int32_t console_visible = 1;

bool os_console_shown() { return console_visible != 0; }

void os_console_visible(int32_t on) {
  if (err_pending() || !rt_console_program()) return;
  console_visible = on ? 1 : 0;
}

void os_console_title(RtString *text) {
  if (err_pending() || !rt_console_program() || !console_visible) return;
  char *title = os_c_text(text);
  if (title) plat_terminal_title(title);
  free(title);
}

// The display thread shows or hides the window on its next timer tick; a request
// made before the window exists takes effect once it does.
void os_window_hide() {
  if (err_pending()) return;
  window_hidden.store(1, std::memory_order_relaxed);
}

void os_window_show() {
  if (err_pending()) return;
  window_hidden.store(0, std::memory_order_relaxed);
}
