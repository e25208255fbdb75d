// Fuzz target: the scan of the external-address service's reply. An answer is a run
// of digits and exactly three dots, starting with a digit, inside the reply and ended
// by another byte.
#include <cstddef>
#include <cstdint>

#include "net/net_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  size_t begin = 0, length = 0;
  if (!net_find_dotted_address(data, size, &begin, &length)) return 0;
  if (length == 0 || begin + length >= size) __builtin_trap();
  if (data[begin] < '0' || data[begin] > '9') __builtin_trap();
  int dots = 0;
  for (size_t i = begin; i < begin + length; i++) {
    if (data[i] == '.') dots++;
    else if (data[i] < '0' || data[i] > '9') __builtin_trap();
  }
  uint8_t end = data[begin + length];
  if (dots != 3 || end == '.' || (end >= '0' && end <= '9')) __builtin_trap();
  return 0;
}
