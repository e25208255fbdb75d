// Fuzz target: PUT of arrays with hostile headers, at any place and with any action.
// The array is copied into a buffer of exactly its size, so that a read past it is an
// AddressSanitizer report; writes outside the page trip the guard bytes.
#include "fuzz_support.h"
#include "graphics_fuzz_support.h"

#include "graphics/graphics.h"
#include "strings/strings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8) return 0;
  static const int32_t modes[] = {12, 13, 32, 12};
  fuzz_graphics_page(modes[data[0] & 3]);
  int16_t x, y;
  memcpy(&x, data + 1, 2);
  memcpy(&y, data + 3, 2);
  int32_t action = data[5] % 6, passed = data[6] & 7;
  uint32_t transparent = data[7];
  size_t bytes = size - 8;
  uint8_t *array = static_cast<uint8_t *>(malloc(bytes ? bytes : 1));
  if (bytes) memcpy(array, data + 8, bytes);
  uint32_t mark = temp_count;
  gfx_put(x, y, array, int64_t(bytes), action, transparent, passed);
  fuzz_end_input(mark);
  // GET back into the same array: never more bytes than it has.
  gfx_get(float(x), float(y), float(x + (data[5] >> 3)), float(y + (data[6] >> 3)), array, int64_t(bytes), 0, 4);
  fuzz_end_input(mark);
  free(array);
  fuzz_graphics_check_guards();
  return 0;
}
