// INPUT$(n) from the keyboard: n characters taken as INKEY$ delivers them, unechoed.
#include "core/core.h"
#include "errors/errors.h"
#include "files/files.h"
#include "input/input.h"
#include "platform/clock.h"
#include "strings/strings.h"

RtString *file_input_keyboard(int32_t count) {
  if (err_pending()) return rtstr_new(0, true);
  if (count < 0) {
    err_raise(52);
    return rtstr_new(0, true);
  }
  RtString *result = rtstr_new(uint32_t(count), true);
  int32_t got = 0;
  while (got < result->length && !err_pending() && !exit_in_progress.load(std::memory_order_relaxed)) {
    RtString *key = kbd_inkey();
    // An extended key gives only its 0 byte.
    if (key->length > 0) result->bytes[got++] = key->bytes[0];  // bytes re-read: INKEY$ may move them
    rtstr_free(key);
    if (got < result->length) plat_sleep_ms(1);
  }
  for (int32_t i = got; i < result->length; i++) result->bytes[i] = 0;  // cut short by the shutdown
  return result;
}
