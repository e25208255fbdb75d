// Finding the caller's dotted address in the external-address service's reply.
#include "net/net_private.h"

// The first run of digits and dots with exactly three dots that some other character
// ends. A run at the very end of the reply may still be growing: it does not count.
bool net_find_dotted_address(const uint8_t *reply, size_t size, size_t *begin, size_t *length) {
  bool in_run = false;
  int dots = 0;
  for (size_t i = 0; i < size; i++) {
    uint8_t c = reply[i];
    if (c >= '0' && c <= '9') {
      if (!in_run) {
        in_run = true;
        *begin = i;
        dots = 0;
      }
    } else if (c == '.' && in_run) {
      dots++;
    } else if (in_run) {
      if (dots == 3) {
        *length = i - *begin;
        return true;
      }
      in_run = false;
    }
  }
  return false;
}
