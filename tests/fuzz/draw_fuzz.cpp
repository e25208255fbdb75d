// Fuzz target: DRAW command texts on a SCREEN 12 and a SCREEN 13 page. No crash, no
// write outside the page, and no hang: every command's work is bounded by the viewport.
#include "fuzz_support.h"
#include "graphics_fuzz_support.h"

#include "graphics/graphics.h"
#include "strings/strings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  // The first byte picks the page and a viewport or WINDOW; the rest is the text.
  fuzz_graphics_page(data[0] & 1 ? 13 : 12);
  uint32_t mark = temp_count;
  if (data[0] & 2) gfx_view(20, 10, 200, 150, 0, 0, 1);
  if (data[0] & 4) gfx_window(-10, -10, 10, 10, 1);
  gfx_draw(rtstr_from_bytes(data + 1, int32_t(size - 1)));
  fuzz_end_input(mark);
  fuzz_graphics_check_guards();
  return 0;
}
